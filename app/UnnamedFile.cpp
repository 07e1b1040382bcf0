#include "app/UnnamedFile.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CUnnamedFile::CUnnamedFile(const char *label)
{
    m_fd = ::memfd_create(label, MFD_CLOEXEC);
    if (m_fd < 0)
        m_error = errno;
}

CUnnamedFile::~CUnnamedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string CUnnamedFile::Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

bool CUnnamedFile::ReadAll(std::size_t limit, std::vector<std::uint8_t> &out)
{
    out.clear();
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        m_error = m_fd < 0 ? m_error : errno;
        return false;
    }
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit) {
        m_error = EFBIG;
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : EIO;  // nothing else writes it: a short file is an error
            out.clear();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

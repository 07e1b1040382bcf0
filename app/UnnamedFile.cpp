/*
 * Wraps a memfd_create descriptor: the constructor records errno on failure, the destructor closes
 * the descriptor, and ReadAll reads the whole file back through its /proc/self/fd path, refusing a
 * file over the limit.
 */
#include "app/UnnamedFile.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

CUnnamedFile::CUnnamedFile(const char *label)
{
    // MFD_CLOEXEC keeps the descriptor out of programs started through exec.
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
    if (m_fd < 0)
        return false;
    // Read through the path under /proc: a description of its own, from the file's start.
    errno = 0;
    switch (ReadRegularFile(Path(), limit, out)) {
    case FileReadStatus::Ok: return true;
    case FileReadStatus::TooLarge: m_error = EFBIG; break;
    // A zero errno becomes EIO, so Error() never reports success after a failed read.
    default: m_error = errno != 0 ? errno : EIO; break;
    }
    out.clear();
    return false;
}

#include "platform/RegularFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// What a read does with a file longer than its limit: refuses it, or keeps its first `limit` bytes.
enum class Beyond { TooLarge, Ignored };

template <class Buffer>
FileReadStatus ReadInto(const std::string &path, std::size_t limit, Beyond beyond, Buffer &out, FileStamp *stamp,
                        int *error)
{
    const auto failed = [error] {
        if (error != nullptr)
            *error = errno;
        return FileReadStatus::Failed;
    };
    // O_NONBLOCK: opening a FIFO must not wait for a writer. It changes nothing for regular files.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : failed();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return failed();
    if (!S_ISREG(st.st_mode))
        return FileReadStatus::NotRegular;
    const std::uintmax_t size = st.st_size > 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    if (beyond == Beyond::TooLarge && size > limit)
        return FileReadStatus::TooLarge;

    // The file may change while it is read: read to its end, but never beyond one byte over the
    // limit, which is enough to tell that it grew too large; or, where the rest is ignored, never
    // beyond the limit.
    const std::size_t cap = beyond == Beyond::TooLarge && limit < std::numeric_limits<std::size_t>::max() ? limit + 1
                                                                                                         : limit;
    Buffer buf;
    buf.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(size + 1, cap)));
    std::size_t got = 0;
    for (;;) {
        if (got == buf.size()) {
            if (buf.size() >= cap) {
                if (beyond == Beyond::Ignored)
                    break;
                return FileReadStatus::TooLarge;
            }
            buf.resize(buf.size() < cap / 2 ? buf.size() * 2 : cap);
        }
        const ssize_t n = ::read(fd.get(), buf.data() + got, buf.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed();
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit)
        return FileReadStatus::TooLarge;
    if (stamp != nullptr) {
        // A file changed in place while it was read gets no stamp of its own (the default one
        // matches no file), so a reader that keeps what it read reads it again.
        struct stat now {};
        if (::fstat(fd.get(), &now) != 0)
            return failed();
        *stamp = StampOf(now) == StampOf(st) ? StampOf(now) : FileStamp{};
    }
    buf.resize(got);
    out = std::move(buf);
    return FileReadStatus::Ok;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A name for a temporary file beside `name` that no other writer picks.
std::string TemporaryName(const std::string &name)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string tmp = name + ".tmp-";
    for (int i = 0; i < 3; ++i) {
        const unsigned v = random();
        for (int k = 0; k < 4; ++k)
            tmp.push_back(kHex[(v >> (4 * k)) & 0xF]);
    }
    return tmp;
}

// A folder that root has just made inside a folder of another user goes to that user.
void GiveToFolderOwner(const std::string &dir)
{
    if (::geteuid() != 0)
        return;
    struct stat parent {};
    if (::stat(ParentFolder(dir).c_str(), &parent) != 0 || parent.st_uid == 0)
        return;
    const Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() >= 0)
        (void)::fchown(fd.get(), parent.st_uid, parent.st_gid);
}

// True when what stands at path (not followed) belongs to uid; for nothing there yet, when the
// folder that would hold it does.
bool OwnedBy(const std::string &path, uid_t uid)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        return st.st_uid == uid;
    if (errno != ENOENT)
        return false;
    return ::stat(ParentFolder(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

}  // namespace

std::string ParentFolder(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LastPathPart(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MakeFolders(const std::string &dir)
{
    if (dir.empty())
        return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (const std::string parent = ParentFolder(dir); parent != dir && !MakeFolders(parent))
        return false;
    if (::mkdir(dir.c_str(), 0700) != 0)
        return errno == EEXIST;
    GiveToFolderOwner(dir);
    return true;
}

FileStamp StampOf(const struct stat &st)
{
    FileStamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.mtimeSec = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    s.mtimeNsec = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    s.ctimeSec = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    s.ctimeNsec = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
    return s;
}

FileReadStatus ReadRegularFile(const std::string &path, std::size_t limit, std::vector<std::uint8_t> &out)
{
    return ReadInto(path, limit, Beyond::TooLarge, out, nullptr, nullptr);
}

FileReadStatus ReadRegularFilePrefix(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &out)
{
    return ReadInto(path, maxBytes, Beyond::Ignored, out, nullptr, nullptr);
}

FileReadStatus ReadRegularFile(const std::string &path, std::size_t limit, std::string &out, FileStamp *stamp,
                               int *error)
{
    return ReadInto(path, limit, Beyond::TooLarge, out, stamp, error);
}

ReplaceStatus ReplaceFile(const std::string &path, std::string_view bytes, const ReplaceOptions &options,
                          std::optional<FileStamp> *written)
{
    const std::string name = LastPathPart(path);
    if (name.empty() || name == "." || name == "..")
        return ReplaceStatus::Failed;
    // Every step works in the one folder opened here, whatever happens to its name meanwhile.
    const Fd dir(::open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat ds {};
    if (dir.get() < 0 || ::fstat(dir.get(), &ds) != 0)
        return ReplaceStatus::Failed;
    struct stat old {};
    const bool replacing = ::fstatat(dir.get(), name.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
    // The mode bits decide, not access(): root may write any file, but a file its owner made
    // read-only is one the owner wants kept.
    if (replacing && (old.st_mode & S_IWUSR) == 0)
        return ReplaceStatus::ReadOnly;

    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = TemporaryName(name);
        fd = ::openat(dir.get(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      static_cast<mode_t>(options.newMode & 0777));
        if (fd < 0 && errno != EEXIST)
            return ReplaceStatus::Failed;
    }
    if (fd < 0)
        return ReplaceStatus::Failed;
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    struct stat made {};
    ok = ok && ::fstat(fd, &made) == 0;
    if (ok && replacing) {
        // The owner and group first: a change of owner may clear permission bits.
        if (made.st_uid != old.st_uid || made.st_gid != old.st_gid)
            ok = ::fchown(fd, old.st_uid, old.st_gid) == 0;
        ok = ok && ::fchmod(fd, old.st_mode & 0777) == 0;
    } else if (ok && options.newFileToFolderOwner && ::geteuid() == 0 && ds.st_uid != 0) {
        ok = ::fchown(fd, ds.st_uid, ds.st_gid) == 0;
    }
    ok = ok && ::fstat(fd, &made) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::renameat(dir.get(), tmp.c_str(), dir.get(), name.c_str()) == 0) {
        if (written != nullptr) {
            // The rename may have changed the change time: stamp the file as it is now, while
            // it is still the one made here.
            struct stat now {};
            if (::fstatat(dir.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
                now.st_ino == made.st_ino)
                *written = StampOf(now);
            else
                written->reset();
        }
        return ReplaceStatus::Ok;
    }
    ::unlinkat(dir.get(), tmp.c_str(), 0);
    return ReplaceStatus::Failed;
}

int OpenLockFileAt(int dir, const std::string &name)
{
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(dir, name.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        // Root made it in a user's folder: the file goes to that user. Only a file made here and
        // now is given away.
        struct stat ds {};
        if (::geteuid() == 0 &&
            (::fstat(dir, &ds) != 0 || (ds.st_uid != 0 && ::fchown(fd, ds.st_uid, ds.st_gid) != 0))) {
            ::close(fd);
            return -1;
        }
    } else if (errno == EEXIST) {
        fd = ::openat(dir, name.c_str(), kFlags);
        // flock needs no write permission: a lock file that an older root run left as root's own
        // still locks when opened for reading.
        if (fd < 0 && errno == EACCES)
            fd = ::openat(dir, name.c_str(), (kFlags & ~O_RDWR) | O_RDONLY);
    }
    struct stat fs {};
    if (fd >= 0 && (::fstat(fd, &fs) != 0 || !S_ISREG(fs.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

std::optional<std::string> FollowFileLinks(std::string path)
{
    constexpr int kMaxHops = 40;  // as many as the kernel follows in one path
    for (int hop = 0; hop <= kMaxHops; ++hop) {
        std::array<char, PATH_MAX> target{};
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return errno == EINVAL || errno == ENOENT || errno == ENOTDIR || errno == EACCES
                       ? std::optional<std::string>(std::move(path))  // not a link, or nothing there yet
                       : std::nullopt;
        if (n == 0 || static_cast<std::size_t>(n) >= target.size())
            return std::nullopt;
        const std::string named(target.data(), static_cast<std::size_t>(n));
        std::string next = named.front() == '/' ? named : ParentFolder(path) + "/" + named;
        if (::geteuid() == 0) {
            struct stat link {};
            if (::lstat(path.c_str(), &link) != 0 || (link.st_uid != 0 && !OwnedBy(next, link.st_uid)))
                return std::nullopt;
        }
        path = std::move(next);
    }
    return std::nullopt;
}

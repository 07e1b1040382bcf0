#include "platform/RegularFile.h"

#include "platform/ReplaceFileSteps.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    // Closes it, keeping errno as it was.
    void Reset()
    {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
            m_fd = -1;
        }
    }

private:
    int m_fd;
};

// What a read does with a file longer than its limit: refuses it, or keeps its first `limit` bytes.
enum class Beyond { TooLarge, Ignored };

// O_NONBLOCK: opening a FIFO must not wait for a writer. It changes nothing for regular files.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Reads the file just opened as `fd` (negative: its open failed, with errno set).
template <class Buffer>
FileReadStatus ReadInto(Fd fd, std::size_t limit, Beyond beyond, Buffer &out, FileStamp *stamp, int *error)
{
    const auto failed = [error] {
        if (error != nullptr)
            *error = errno;
        return FileReadStatus::Failed;
    };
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
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A folder on the way is held, not opened for reading: going through it needs only the search
// permission the kernel asks for (a home under a folder of mode 0711). What needs more opens the
// folder again for that, with kReadFolderFlags: its listing, its lock, its sync.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int kReadFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int kMaxLinks = 40;  // as many as the kernel follows in one path
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryDigits = 12;

bool Privileged()
{
    return ::geteuid() == 0;
}

// A name that stays in its folder: not empty, no slash, neither "." nor "..".
bool IsPlainName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// What the names of the temporary files of a save of `name` in `dir` begin with: the name, or,
// where the name with the mark and the digits would be longer than the file system allows (a name
// of 255 bytes: 85 Chinese characters), as much of its start as leaves room, cut before a UTF-8
// character.
std::string TemporaryStem(int dir, const std::string &name)
{
    long longest = ::fpathconf(dir, _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const std::size_t room = static_cast<std::size_t>(longest) - kTemporaryMark.size() - kTemporaryDigits;
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// The last six of the twelve hex digits of a temporary file's name: a check of the stem and the
// first six, which are random.
std::string NameCheck(std::string_view stem, std::string_view random)
{
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (const std::string_view part : {stem, std::string_view("\0", 1), random})
        for (const char c : part)
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    char digits[7];
    std::snprintf(digits, sizeof digits, "%06llx", static_cast<unsigned long long>((h ^ (h >> 32)) & 0xFFFFFF));
    return digits;
}

// A fresh name for a temporary file of a save: `<stem>.tmp-`, six random hex digits and six that
// check them (NameCheck).
std::string TemporaryName(const std::string &stem)
{
    const std::string random = RandomHexDigits(kTemporaryDigits / 2);
    return stem + std::string(kTemporaryMark) + random + NameCheck(stem, random);
}

// True when the digits of the temporary name `entry` of `stem` check (NameCheck): a name that a
// save made, but for one in 16.7 million of the names that people and other programs give.
bool IsCheckedName(std::string_view entry, std::string_view stem)
{
    const std::string_view digits = entry.substr(entry.size() - kTemporaryDigits);
    return NameCheck(stem, digits.substr(0, kTemporaryDigits / 2)) == digits.substr(kTemporaryDigits / 2);
}

// True when `entry` is named as a temporary file of a save is named: `<stem>.tmp-` and twelve
// lowercase hex digits. Whether it is one, its mark tells (MarksBorne).
bool IsTemporaryNameOf(std::string_view entry, std::string_view stem)
{
    if (entry.size() != stem.size() + kTemporaryMark.size() + kTemporaryDigits || !entry.starts_with(stem) ||
        entry.substr(stem.size(), kTemporaryMark.size()) != kTemporaryMark)
        return false;
    const std::string_view digits = entry.substr(entry.size() - kTemporaryDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// How a temporary file of a save is told from a file of the user's that bears such a name: by marks
// that no user or program gives a file by accident, bound to the file's temporary name, which it
// gets as soon as it has that name (in the step after the one that makes it by name, before an
// unnamed one is given its name): the extended attribute kMarkAttribute holding the name, where
// the file system keeps one (ext4, XFS, Btrfs, tmpfs since Linux 6.6, NTFS through ntfs-3g, bindfs
// over any of them), and the sticky bit, which means nothing on a regular file and which it is made
// with, together with an access time that the name's digits give (MarkedAccessTime), which the
// writes of a save leave as they are (sshfs and other FUSE mounts without attributes keep these).
// A mark that does not read back as it was set is no mark: where the file system keeps none (FAT,
// exFAT, NTFS mounted with a fixed mode, where the files cannot even be read), no file is ever
// taken for a temporary file of a save, and the save removes nothing. A save checks only the marks
// that its own temporary file kept, so a file of the user's at such a name, of whatever mode,
// hard-linked or not, at the very name of a removed leftover or in its inode, is never taken for
// one. A kill in the step between making a file by name and marking it leaves it empty, with the
// sticky bit it is made with alone; that bit and its name tell it then (IsCheckedName), which no
// name that a person gives does but by a chance of one in 16.7 million. Where the file system drops
// the sticky bit of a new file (bindfs, ntfs-3g), nothing tells such a file from an empty file of
// the user's, and it stays.
// The marks a temporary file may bear; a save checks those that its own temporary file kept.
enum Mark : unsigned {
    kNoMark = 0,
    kAttributeMark = 1,  // kMarkAttribute holds the temporary name
    kStickyMark = 2,     // the sticky bit and MarkedAccessTime
};
constexpr const char *kMarkAttribute = "user.zk470.save";

// The access time (whole seconds, what sshfs keeps; FAT keeps the day alone) that the sticky
// mark of a temporary file named `name` carries: a second between 2000 and 2017 given by its
// digits, so a file read since, on a file system that then sets its access time, loses it rather
// than keeps it.
std::int64_t MarkedAccessTime(std::string_view name)
{
    std::uint64_t digits = 0;
    for (const char c : name.substr(name.size() - std::min(name.size(), kTemporaryDigits)))
        digits = digits * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    constexpr std::int64_t kYear2000 = 946684800;
    return kYear2000 + static_cast<std::int64_t>(digits % (std::uint64_t{1} << 29));
}

// The marks of `marks` that the file open as `fd`, with the status `st`, bears as the temporary
// file `name`.
unsigned MarksBorne(int fd, const struct stat &st, const std::string &name, unsigned marks)
{
    unsigned borne = kNoMark;
    if ((marks & kStickyMark) != 0 && (st.st_mode & S_ISVTX) != 0 && st.st_atim.tv_sec == MarkedAccessTime(name))
        borne |= kStickyMark;
    if ((marks & kAttributeMark) != 0) {
        std::array<char, NAME_MAX + 1> value{};
        const ssize_t n = ::fgetxattr(fd, kMarkAttribute, value.data(), value.size());
        if (n >= 0 && std::string_view(value.data(), static_cast<std::size_t>(n)) == name)
            borne |= kAttributeMark;
    }
    return borne;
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

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes an flock on a temporary file, waiting for a save that is checking whether it is a
// leftover. Where the file system has no flock the file goes unlocked, and no save removes an
// unlocked file there either: only a lock taken tells a leftover.
void HoldLock(int fd)
{
    const int saved = errno;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    errno = saved;
}

std::atomic<const ReplaceFileSteps *> g_steps{nullptr};

void Step(ReplaceStep step)
{
    if (const ReplaceFileSteps *steps = g_steps.load(); steps != nullptr && steps->at)
        steps->at(step);
}

// A sync has made what `fd` holds durable; true.
bool Synced(int fd)
{
    if (const ReplaceFileSteps *steps = g_steps.load(); steps != nullptr && steps->synced)
        steps->synced(fd);
    return true;
}

// Where `name` in the open folder `dir` lies, for messages: the folder's path as /proc tells it.
std::string PathForMessages(int dir, const std::string &name)
{
    std::array<char, PATH_MAX> buf{};
    const std::string link = "/proc/self/fd/" + std::to_string(dir);
    const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0)
        return name;
    const std::string folder(buf.data(), static_cast<std::size_t>(n));
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Says on stderr that what a save put in place at `path` may not outlive a power loss.
void SayNotDurable(const std::string &path, int error)
{
    std::fprintf(stderr, "zk470: %s is saved, but whether it outlives a power loss is not confirmed: %s\n",
                 path.c_str(), std::strerror(error));
}

// The syncs of whole file systems that run on threads of their own, for the program's exit to wait
// for (WaitForFileSystemSyncs). Never destroyed: a thread may still run when the process exits.
struct AsideSyncs {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};
AsideSyncs &Aside()
{
    static AsideSyncs *const syncs = new AsideSyncs;
    return *syncs;
}

// Syncs the whole file system that `fd` lies on, on a thread of its own: the caller (the
// interface's thread) never waits for other programs' data to be written. Takes the descriptor.
void SyncFileSystemAside(Fd fd, std::string path)
{
    AsideSyncs &syncs = Aside();
    {
        const std::lock_guard lock(syncs.mutex);
        ++syncs.running;
    }
    try {
        std::thread([fd = std::move(fd), path = std::move(path), &syncs] {
            if (::syncfs(fd.get()) == 0)
                Synced(fd.get());
            else
                SayNotDurable(path, errno);
            const std::lock_guard lock(syncs.mutex);
            --syncs.running;
            syncs.done.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the file's own sync stands.
        const std::lock_guard lock(syncs.mutex);
        --syncs.running;
    }
}

// Makes the entries of the open folder `dir` durable (a file renamed or a folder made in it), so
// that they outlive a power loss: the folder is synced. Where this user may write into the folder
// and search it but not read it (another user's drop folder of mode 0733), it cannot be opened to
// be synced: `onSameFileSystem`, the file or folder just renamed or made there, open for reading
// or writing, is synced again, which carries its new name on the journalling file systems (ext4,
// XFS, Btrfs), and the whole file system is synced on another thread for the others. `name`, what
// was renamed or made, for messages. False, with errno set, when a sync fails.
bool SyncFolder(int dir, int onSameFileSystem, const std::string &name)
{
    const Fd folder(::openat(dir, ".", kReadFolderFlags));
    if (folder.get() >= 0)
        // EINVAL: a file system without syncs of folders, where nothing more can be done.
        return (::fsync(folder.get()) == 0 || errno == EINVAL) && Synced(folder.get());
    if (errno != EACCES || ::fsync(onSameFileSystem) != 0 || !Synced(onSameFileSystem))
        return false;
    Fd aside(::fcntl(onSameFileSystem, F_DUPFD_CLOEXEC, 0));
    if (aside.get() >= 0)
        SyncFileSystemAside(std::move(aside), PathForMessages(dir, name));
    return true;
}

// ---- following a path through its folders -------------------------------------------------------

// The link `name` in `dir`: what it names, with the link as it stood (it did not change while it
// was read: EAGAIN otherwise). ENOTDIR when it is no link.
bool ReadLinkAt(int dir, const std::string &name, std::string &target, struct stat &link)
{
    if (::fstatat(dir, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISLNK(link.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    std::array<char, PATH_MAX> buf{};
    const ssize_t n = ::readlinkat(dir, name.c_str(), buf.data(), buf.size());
    if (n < 0)
        return false;
    if (n == 0 || static_cast<std::size_t>(n) >= buf.size()) {
        errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return false;
    }
    struct stat again {};
    if (::fstatat(dir, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!SameFile(again, link) || again.st_uid != link.st_uid || again.st_ctim.tv_sec != link.st_ctim.tv_sec ||
        again.st_ctim.tv_nsec != link.st_ctim.tv_nsec) {
        errno = EAGAIN;
        return false;
    }
    target.assign(buf.data(), static_cast<std::size_t>(n));
    return true;
}

// Where a link stands in the path the kernel follows: as its last part, or as a folder on the way.
enum class LinkPart { Last, OnTheWay };

// True unless the kernel refuses this process to follow the link `name` in `dir`, as it does with
// a link of a third user in a sticky folder that everyone may write to (protected_symlinks), and
// only where that link is the last part of a path: a folder on the way there (a ~/.config that
// such a link is) it follows. The kernel itself is asked, by opening the link's path as it would
// be followed, with "/." after it for a folder on the way; any other failure (nothing there yet, a
// folder that may not be searched) is the walk's to meet.
bool KernelFollows(int dir, const std::string &name, LinkPart part)
{
    const std::string path = part == LinkPart::Last ? name : name + "/.";
    const Fd probe(::openat(dir, path.c_str(), O_PATH | O_CLOEXEC));
    return probe.get() >= 0 || errno != EACCES;
}

// Opens folders part by part, each from the one before, following links as the kernel does and
// only where it would, and, as root, a link of another user only to what that user owns.
class CWalk {
public:
    explicit CWalk(bool make) : m_make(make), m_privileged(Privileged()) {}

    // The folder at `path` from the open folder `at` (AT_FDCWD: the working folder). With `make`,
    // missing folders are made, but never what a link to a folder names (as the kernel does not).
    // `owner`: as root, the user whose link is being followed; folders are made only in that
    // user's folders.
    Fd Folder(int at, const std::string &path, std::optional<uid_t> owner, bool make)
    {
        const bool absolute = !path.empty() && path.front() == '/';
        Fd current(::openat(absolute ? AT_FDCWD : at, absolute ? "/" : ".", kFolderFlags));
        std::size_t pos = 0;
        while (current.get() >= 0 && pos < path.size()) {
            std::size_t end = path.find('/', pos);
            if (end == std::string::npos)
                end = path.size();
            const std::string part = path.substr(pos, end - pos);
            pos = end + 1;
            if (!part.empty() && part != ".")
                current = Enter(current.get(), part, owner, make);
        }
        return current;
    }

    // The file `name` in the open folder `dir`, its links followed.
    std::optional<CFileAt> File(Fd dir, std::string name)
    {
        std::optional<uid_t> owner;  // as root, the user whose link named what stands at `name`
        for (;;) {
            if (!IsPlainName(name)) {
                errno = EISDIR;
                return std::nullopt;
            }
            struct stat st {};
            if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    return std::nullopt;
                // Nothing there yet: the folder that will hold it must be the link owner's.
                if (owner && (::fstat(dir.get(), &st) != 0 || st.st_uid != *owner))
                    return Refused();
                return CFileAt(dir.release(), std::move(name));
            }
            if (owner && st.st_uid != *owner)
                return Refused();
            if (!S_ISLNK(st.st_mode))
                return CFileAt(dir.release(), std::move(name));
            std::string target;
            struct stat link {};
            if (++m_links > kMaxLinks) {
                errno = ELOOP;
                return std::nullopt;
            }
            if (!ReadLinkAt(dir.get(), name, target, link) || !KernelFollows(dir.get(), name, LinkPart::Last))
                return std::nullopt;
            owner = RuleOf(link);
            dir = Folder(dir.get(), ParentFolder(target), owner, m_make);
            if (dir.get() < 0)
                return std::nullopt;
            name = LastPathPart(target);
        }
    }

private:
    static std::nullopt_t Refused()
    {
        errno = EPERM;
        return std::nullopt;
    }

    // Whose things alone a link may lead to: as root, a link of another user only to that user's,
    // so that no user's link makes root read or write what is root's. A user's run follows links
    // as the kernel lets that user (KernelFollows).
    std::optional<uid_t> RuleOf(const struct stat &link) const
    {
        return m_privileged && link.st_uid != 0 ? std::optional<uid_t>(link.st_uid) : std::nullopt;
    }

    // The folder `name` in `dir`, or the folder a link there leads to.
    Fd Enter(int dir, const std::string &name, std::optional<uid_t> owner, bool make)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            Fd next(::openat(dir, name.c_str(), kFolderFlags | O_NOFOLLOW));
            if (next.get() >= 0)
                return next;
            if (errno == ENOENT && make && name != "..") {
                if (!MakeFolder(dir, name, owner))
                    return Fd();
                continue;
            }
            if (errno != ELOOP && errno != ENOTDIR)
                return Fd();
            if (++m_links > kMaxLinks) {
                errno = ELOOP;
                return Fd();
            }
            std::string target;
            struct stat link {};
            if (!ReadLinkAt(dir, name, target, link)) {
                if (errno == ENOENT)
                    continue;  // gone meanwhile: look again
                return Fd();
            }
            if (!KernelFollows(dir, name, LinkPart::OnTheWay))
                return Fd();
            const std::optional<uid_t> rule = RuleOf(link);
            Fd to = Folder(dir, target, rule ? rule : owner, false);
            struct stat ts {};
            if (to.get() >= 0 && rule && (::fstat(to.get(), &ts) != 0 || ts.st_uid != *rule)) {
                errno = EPERM;
                return Fd();
            }
            return to;
        }
        errno = EAGAIN;
        return Fd();
    }

    // Makes the folder `name` in `dir`: true when it is there.
    bool MakeFolder(int dir, const std::string &name, std::optional<uid_t> owner)
    {
        struct stat ds {};
        if (::fstat(dir, &ds) != 0)
            return false;
        if (owner && ds.st_uid != *owner) {
            errno = EPERM;
            return false;
        }
        if (::mkdirat(dir, name.c_str(), 0700) != 0)
            return errno == EEXIST;
        const Fd made(::openat(dir, name.c_str(), kFolderFlags | O_NOFOLLOW));
        if (made.get() < 0)
            return errno == ENOENT || errno == ENOTDIR;  // changed meanwhile: the walk looks again
        // Root made it in a folder of another user: it goes to that user. Only a folder made here
        // and now (still root's) is given away.
        struct stat ms {};
        if (m_privileged && ds.st_uid != 0 && ::fstat(made.get(), &ms) == 0 && ms.st_uid == 0)
            (void)::fchownat(made.get(), "", ds.st_uid, ds.st_gid, AT_EMPTY_PATH);
        // A file saved into it is made durable there; its own entry here is made durable now.
        const Fd readable(::openat(made.get(), ".", kReadFolderFlags));
        return SyncFolder(dir, readable.get(), name);
    }

    bool m_make;
    bool m_privileged;
    int m_links = 0;
};

// ---- the temporary file of a save ---------------------------------------------------------------

// The new file of a save, from its making to its rename. It holds an flock on itself from before
// it has a name until it is renamed or removed, and bears its mark (MarksBorne) from the step after
// the one that gives it its temporary name, so another save never takes it for a leftover: a
// leftover is a marked temporary file that nobody holds.
class CTemporary {
public:
    CTemporary(int dir, const std::string &stem) : m_dir(dir), m_stem(stem) {}
    ~CTemporary() { Discard(); }
    CTemporary(const CTemporary &) = delete;
    CTemporary &operator=(const CTemporary &) = delete;

    // Opens it unnamed (false where the file system has no unnamed files), or by a fresh name and
    // marked. It is made as any program makes a file, with the permission bits `mode`, of which
    // the file system keeps what its umask and the folder's default ACL allow.
    bool Open(mode_t mode, bool unnamed)
    {
        if (unnamed) {
            m_fd = Fd(::openat(m_dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode | S_ISVTX));
            if (m_fd.get() < 0)
                return false;
            HoldLock(m_fd.get());
            return true;
        }
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string tmp = TemporaryName(m_stem);
            m_fd = Fd(::openat(m_dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                               mode | S_ISVTX));
            if (m_fd.get() < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            m_name = tmp;
            Step(ReplaceStep::TemporaryMade);
            MarkAs(tmp);
            HoldLock(m_fd.get());
            // Another save may have taken it for a leftover before it was locked: a new one.
            if (NamesFile(m_dir, m_name, m_fd.get()))
                return true;
            m_name.clear();
        }
        errno = EEXIST;
        return false;
    }

    int Descriptor() const { return m_fd.get(); }
    // The marks it bears, those that the file system kept as they were set.
    unsigned Marks() const { return m_marks; }

    // Gives it the permission bits `mode`, keeping its sticky bit. A file system that keeps no
    // modes of its own (FAT, exFAT, NTFS) may refuse other bits than it gives every file: then it
    // must have those bits already. False when it does not have them.
    bool SetMode(mode_t mode)
    {
        struct stat st {};
        if (::fstat(m_fd.get(), &st) != 0)
            return false;
        return ::fchmod(m_fd.get(), mode | (st.st_mode & S_ISVTX)) == 0 || (st.st_mode & 0777) == mode;
    }

    // Gives an unnamed file its temporary name, marked before it has it; a named one has it
    // already.
    bool Name()
    {
        if (!m_name.empty())
            return true;
        const std::string proc = "/proc/self/fd/" + std::to_string(m_fd.get());
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string tmp = TemporaryName(m_stem);
            MarkAs(tmp);
            // Through /proc for everyone; by the descriptor itself where /proc is missing, which
            // only root may.
            if (::linkat(AT_FDCWD, proc.c_str(), m_dir, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                (errno != EEXIST && ::linkat(m_fd.get(), "", m_dir, tmp.c_str(), AT_EMPTY_PATH) == 0)) {
                m_name = tmp;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    const std::string &NameNow() const { return m_name; }

    // The rename is done: the name is the file's own, and the marks go.
    void Renamed()
    {
        m_name.clear();
        const int fd = m_fd.get();
        if (m_attributeSet)
            (void)::fremovexattr(fd, kMarkAttribute);
        // Neither the mode nor the attribute changes the modification time read here.
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return;
        if ((st.st_mode & S_ISVTX) != 0)
            (void)::fchmod(fd, st.st_mode & 0777);
        if (m_timeSet) {
            const struct timespec now[2] = {{0, UTIME_NOW}, st.st_mtim};
            (void)::futimens(fd, now);
        }
    }

private:
    // Marks it as the temporary file `name`: it was made with the sticky bit, and gets the
    // attribute and the access time, the attribute first (where the file system has none, the
    // kernel says so at once). Keeps in m_marks those that read back as they were set.
    void MarkAs(const std::string &name)
    {
        const int saved = errno;
        const int fd = m_fd.get();
        m_attributeSet = ::fsetxattr(fd, kMarkAttribute, name.data(), name.size(), 0) == 0;
        // Both times are set, the modification time to what it is: a FUSE file system made with
        // libfuse 2's high-level interface (fusepy's, fusefat) passes a change of the access time
        // alone on to none that has not said it takes UTIME_OMIT, and answers 0.
        struct stat st {};
        m_timeSet = false;
        if (::fstat(fd, &st) == 0) {
            const struct timespec times[2] = {{static_cast<time_t>(MarkedAccessTime(name)), 0}, st.st_mtim};
            m_timeSet = ::futimens(fd, times) == 0;
        }
        m_marks = ::fstat(fd, &st) == 0 ? MarksBorne(fd, st, name, kAttributeMark | kStickyMark) : kNoMark;
        errno = saved;
    }

    void Discard()
    {
        const int saved = errno;
        if (!m_name.empty() && m_fd.get() >= 0 && NamesFile(m_dir, m_name, m_fd.get()))
            ::unlinkat(m_dir, m_name.c_str(), 0);
        m_name.clear();
        m_fd.Reset();
        errno = saved;
    }

    int m_dir;
    std::string m_stem;  // what its names begin with (TemporaryStem)
    Fd m_fd;
    std::string m_name;  // empty while unnamed
    unsigned m_marks = kNoMark;
    bool m_attributeSet = false;
    bool m_timeSet = false;
};

// Whose leftovers a save may remove: the running user's own, and, run as root, those of the user
// the save gives its new file to (a root save killed after it gave its temporary file away).
struct LeftoverOwners {
    uid_t self;
    uid_t newFileOwner;
    bool Has(uid_t uid) const { return uid == self || (self == 0 && uid == newFileOwner); }
};

// Removes `entry` from `dir` when it is a temporary file of `stem` that a save ended before its
// rename left: a regular file of one name that bears one of the marks `marks` of that name, or
// an empty one with the sticky bit alone at a name whose digits check, that no save holds, and of
// a user whose leftovers this save may take. A file of the user's is never removed, whatever its
// name and mode.
void RemoveIfLeftOver(int dir, const std::string &entry, const std::string &stem, const LeftoverOwners &owners,
                      unsigned marks)
{
    struct stat st {};
    if (::fstatat(dir, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        !owners.Has(st.st_uid))
        return;
    // flock needs no particular access: a file that cannot be read may still be opened to write.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd fd(::openat(dir, entry.c_str(), O_RDONLY | kFlags));
    if (fd.get() < 0 && errno == EACCES)
        fd = Fd(::openat(dir, entry.c_str(), O_WRONLY | kFlags));
    struct stat held {};
    if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0 || !SameFile(held, st))
        return;
    // A save killed in the step between making its file by name and marking it left it empty, at a
    // name whose digits check, with the sticky bit it was made with and no other mark. An empty
    // file of the user's at such a name has no sticky bit and stays.
    const bool killedBeforeItsMark =
        held.st_size == 0 && (held.st_mode & S_ISVTX) != 0 && IsCheckedName(entry, stem);
    if (MarksBorne(fd.get(), held, entry, marks) == kNoMark && !killedBeforeItsMark)
        return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;  // its save is still running
    if (NamesFile(dir, entry, fd.get()))
        ::unlinkat(dir, entry.c_str(), 0);
}

// Removes the temporary files named from `stem` that saves left in `dir` when they ended before
// their rename (RemoveIfLeftOver), by the marks `marks` that this save's own temporary file kept
// there. Where the file system kept none, or the folder cannot be listed, nothing.
void RemoveLeftOverTemporaries(int dir, const std::string &stem, const LeftoverOwners &owners, unsigned marks)
{
    if (marks == kNoMark)
        return;
    const int saved = errno;
    const int listed = ::openat(dir, ".", kReadFolderFlags);
    DIR *list = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (list == nullptr) {
        if (listed >= 0)
            ::close(listed);
        errno = saved;
        return;
    }
    std::vector<std::string> found;
    while (const dirent *entry = ::readdir(list))
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && IsTemporaryNameOf(entry->d_name, stem))
            found.emplace_back(entry->d_name);
    ::closedir(list);
    for (const std::string &entry : found)
        RemoveIfLeftOver(dir, entry, stem, owners, marks);
    errno = saved;
}

}  // namespace

bool NamesFile(int dir, const std::string &name, int fd)
{
    struct stat named {}, open {};
    return ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           SameFile(named, open);
}

std::string RandomHexDigits(std::size_t count)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string digits;
    while (digits.size() < count) {
        const unsigned v = random();
        for (int k = 0; k < 4 && digits.size() < count; ++k)
            digits.push_back(kHex[(v >> (4 * k)) & 0xF]);
    }
    return digits;
}

void SetReplaceFileSteps(const ReplaceFileSteps *steps)
{
    g_steps.store(steps);
}

bool WaitForFileSystemSyncs(std::chrono::milliseconds limit)
{
    AsideSyncs &syncs = Aside();
    std::unique_lock lock(syncs.mutex);
    return syncs.done.wait_for(lock, limit, [&] { return syncs.running == 0; });
}

CFileAt::CFileAt(int folder, std::string name) : m_folder(folder), m_name(std::move(name)) {}

CFileAt::CFileAt(CFileAt &&other) noexcept
    : m_folder(std::exchange(other.m_folder, -1)), m_name(std::move(other.m_name))
{
}

CFileAt &CFileAt::operator=(CFileAt &&other) noexcept
{
    if (this != &other) {
        Fd(m_folder).Reset();
        m_folder = std::exchange(other.m_folder, -1);
        m_name = std::move(other.m_name);
    }
    return *this;
}

CFileAt::~CFileAt()
{
    Fd(m_folder).Reset();
}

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
    return dir.empty() || CWalk(true).Folder(AT_FDCWD, dir, std::nullopt, true).get() >= 0;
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
    return ReadInto(Fd(::open(path.c_str(), kReadFlags)), limit, Beyond::TooLarge, out, nullptr, nullptr);
}

FileReadStatus ReadRegularFilePrefix(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &out)
{
    return ReadInto(Fd(::open(path.c_str(), kReadFlags)), maxBytes, Beyond::Ignored, out, nullptr, nullptr);
}

FileReadStatus ReadRegularFile(const std::string &path, std::size_t limit, std::string &out, FileStamp *stamp,
                               int *error)
{
    return ReadInto(Fd(::open(path.c_str(), kReadFlags)), limit, Beyond::TooLarge, out, stamp, error);
}

FileReadStatus ReadRegularFileAt(int dir, const std::string &name, std::size_t limit, std::string &out,
                                 FileStamp *stamp, int *error)
{
    return ReadInto(Fd(::openat(dir, name.c_str(), kReadFlags | O_NOFOLLOW)), limit, Beyond::TooLarge, out, stamp,
                    error);
}

std::optional<CFileAt> OpenFileAt(const std::string &path, bool makeFolders)
{
    const std::string name = LastPathPart(path);
    if (!IsPlainName(name)) {
        errno = name.empty() ? ENOENT : EISDIR;
        return std::nullopt;
    }
    CWalk walk(makeFolders);
    Fd dir = walk.Folder(AT_FDCWD, ParentFolder(path), std::nullopt, makeFolders);
    if (dir.get() < 0)
        return std::nullopt;
    return walk.File(std::move(dir), name);
}

ReplaceStatus ReplaceFile(const std::string &path, std::string_view bytes, const ReplaceOptions &options,
                          std::optional<FileStamp> *written)
{
    const std::optional<CFileAt> file = OpenFileAt(path, false);
    if (!file)
        return ReplaceStatus::Failed;
    return ReplaceFileAt(file->Folder(), file->Name(), bytes, options, written);
}

ReplaceStatus ReplaceFileAt(int dir, const std::string &name, std::string_view bytes, const ReplaceOptions &options,
                            std::optional<FileStamp> *written)
{
    if (!IsPlainName(name)) {
        errno = EINVAL;
        return ReplaceStatus::Failed;
    }
    struct stat ds {};
    if (::fstat(dir, &ds) != 0)
        return ReplaceStatus::Failed;

    struct stat old {};
    bool replacing = false;
    if (::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        // The caller followed the links (OpenFileAt): one standing here now was put here since.
        if (S_ISLNK(old.st_mode)) {
            errno = ELOOP;
            return ReplaceStatus::Failed;
        }
        replacing = S_ISREG(old.st_mode);
    } else if (errno != ENOENT) {
        return ReplaceStatus::Failed;
    }
    // The mode bits decide, not access(): root may write any file, but a file its owner made
    // read-only is one the owner wants kept.
    if (replacing && (old.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return ReplaceStatus::ReadOnly;
    }
    const bool toFolderOwner = !replacing && options.newFileToFolderOwner && Privileged() && ds.st_uid != 0;
    const uid_t newFileOwner = replacing ? old.st_uid : toFolderOwner ? ds.st_uid : ::geteuid();
    const std::string stem = TemporaryStem(dir, name);
    // The new file is made with the bits it will have, and never more than the file it replaces
    // had, so nobody reads it meanwhile who may not read that file.
    const mode_t makeMode = static_cast<mode_t>(replacing ? old.st_mode & 0777 : options.newMode & 0777);

    const ReplaceFileSteps *steps = g_steps.load();
    bool unnamed = steps == nullptr || !steps->namedTemporary;
    for (;;) {
        CTemporary tmp(dir, stem);
        if (!tmp.Open(makeMode, unnamed)) {
            if (!unnamed)
                return ReplaceStatus::Failed;
            unnamed = false;  // no unnamed files on this file system
            continue;
        }
        Step(ReplaceStep::TemporaryOpen);
        const int fd = tmp.Descriptor();
        struct stat made {};
        bool ok = WriteAll(fd, bytes) && ::fstat(fd, &made) == 0;
        if (ok && replacing) {
            // The owner and group first: a change of owner may clear permission bits.
            if (made.st_uid != old.st_uid || made.st_gid != old.st_gid)
                ok = ::fchown(fd, old.st_uid, old.st_gid) == 0;
            ok = ok && tmp.SetMode(old.st_mode & 0777);
        } else if (ok && toFolderOwner) {
            ok = ::fchown(fd, ds.st_uid, ds.st_gid) == 0;
        }
        // A new file keeps the bits the file system gave it, as a file any program makes there.
        ok = ok && ::fsync(fd) == 0 && Synced(fd) && ::fstat(fd, &made) == 0;
        if (!ok)
            return ReplaceStatus::Failed;
        if (!tmp.Name()) {
            if (!unnamed)
                return ReplaceStatus::Failed;
            unnamed = false;  // it cannot be given a name here (no /proc): write a named one
            continue;
        }
        Step(ReplaceStep::TemporaryNamed);
        if (::renameat(dir, tmp.NameNow().c_str(), dir, name.c_str()) != 0)
            return ReplaceStatus::Failed;
        Step(ReplaceStep::Renamed);
        tmp.Renamed();
        // Until the folder is synced, a power loss may still undo the rename. The file holds the
        // new bytes whatever that sync says: the save is done, and a failed sync is said.
        if (!SyncFolder(dir, fd, name))
            SayNotDurable(PathForMessages(dir, name), errno);
        if (written != nullptr) {
            // The rename may have changed the change time: stamp the file as it is now, while
            // it is still the one made here.
            struct stat now {};
            if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, made))
                *written = StampOf(now);
            else
                written->reset();
        }
        // What saves of this file that were killed before their rename left, told by the mark
        // that this save's own temporary file bore here.
        RemoveLeftOverTemporaries(dir, stem, LeftoverOwners{::geteuid(), newFileOwner}, tmp.Marks());
        return ReplaceStatus::Ok;
    }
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

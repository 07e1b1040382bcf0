#pragma once
// Reads the files the program takes from the user (settings, preset files, firmware images):
// regular files only, whole, up to a size limit that fits the format. A FIFO, a device node or a
// folder is refused without blocking, and so is a file larger than the limit, so a wrong path can
// neither hang the program nor make it read gigabytes. Symbolic links are followed: users may
// keep their files anywhere.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

enum class FileReadStatus {
    Ok,
    Missing,     // no such file
    NotRegular,  // a folder, FIFO, socket or device node
    TooLarge,    // larger than the limit
    Failed,      // any other error of open or read (permission, I/O)
};

// What tells one version of a file from another: a replaced file has another inode, a file changed
// in place another size, modification or change time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeSec = 0;
    std::int64_t mtimeNsec = 0;
    std::int64_t ctimeSec = 0;
    std::int64_t ctimeNsec = 0;
    bool operator==(const FileStamp &) const = default;
};
FileStamp StampOf(const struct stat &st);

// With `stamp`, also the stamp of the version that was read, taken from the open file; the default
// stamp, which no file has, when the file changed while it was read. With `error`, the errno of a
// Failed read.
FileReadStatus ReadRegularFile(const std::string &path, std::size_t limit, std::vector<std::uint8_t> &out);
FileReadStatus ReadRegularFile(const std::string &path, std::size_t limit, std::string &out,
                               FileStamp *stamp = nullptr, int *error = nullptr);
// The first `maxBytes` bytes of a regular file, all of it when it is shorter; what follows is never
// read, so a file of any size costs at most `maxBytes`. Never TooLarge.
FileReadStatus ReadRegularFilePrefix(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &out);

// A file named in an open folder: where a path leads, held by the folder's descriptor, so that
// every later step (a lock, a read, a replace) works in that one folder whatever happens to the
// names on the way meanwhile (a folder renamed, a link put in its place). Move-only.
class CFileAt {
public:
    CFileAt(int folder, std::string name);  // takes the descriptor
    CFileAt(CFileAt &&other) noexcept;
    CFileAt &operator=(CFileAt &&other) noexcept;
    CFileAt(const CFileAt &) = delete;
    CFileAt &operator=(const CFileAt &) = delete;
    ~CFileAt();

    int Folder() const { return m_folder; }
    const std::string &Name() const { return m_name; }

private:
    int m_folder;
    std::string m_name;
};

// Where the file at `path` lies: the folders on the way and the file's own name are followed
// through symbolic links (as many as the kernel follows; a link to a file not made yet leads to
// where it will be made), and the folder that holds it is opened. Every part of the path is
// opened from the one before, never again by name, and needs only the permission to search it,
// as the kernel asks; the folder is held, not opened for reading. With `makeFolders`, missing
// folders are made with mode 0700 (never the folder a link names) and synced into the folder
// that holds them; one that root makes in a folder of another user is given to that user. A link
// is followed where the kernel would follow it for this process (not a third user's link that is
// the last part of a path in a sticky folder that everyone may write to, where the kernel protects
// links: EACCES; as a folder on the way it follows it). Run as root, a link of another user is
// followed only to what that user owns: a folder, a file, or for a file not made yet the folder
// that will hold it, so a user's link can make root neither read nor write a file of root's; such
// a path fails with EPERM. nullopt on failure, with errno set.
std::optional<CFileAt> OpenFileAt(const std::string &path, bool makeFolders);

// The regular file `name` in the open folder `dir`, as ReadRegularFile reads one; a link there is
// not followed (Failed, ELOOP).
FileReadStatus ReadRegularFileAt(int dir, const std::string &name, std::size_t limit, std::string &out,
                                 FileStamp *stamp = nullptr, int *error = nullptr);

// How a file is replaced: every file the program saves over is written into a new file in the same
// folder, synced and given the file's name by a rename, so a failed save leaves the old file whole;
// then the folder is synced, so that a save that says it is done outlives a power loss. The new
// file has no name while it is written where the file system allows it (O_TMPFILE); it is named
// (`<name>.tmp-`, six random hex digits and six that check them) only when whole, just before the
// rename. A new file is made as any program makes one, and gets the permission bits that the file
// system's umask and the folder's default ACL (or a FUSE server) give it. A temporary file bears
// marks bound to its name from the step after the one that names it until the rename (an extended
// attribute, and the sticky bit with an access time its name gives), and holds an flock on itself
// while its writer lives. Every save of `name` removes the temporary files of earlier saves of
// `name` that were killed before their rename: those that bear a mark that its own temporary file
// kept there (or, killed before their mark, are empty with the sticky bit at a name whose digits
// check), of the running user (as root, also of the user the new file goes to), that no writer
// holds. A file of the user's, which bears no such mark, is never removed, whatever its name and
// mode; where a file system keeps no mark as it was set (FAT, exFAT, NTFS mounted with a fixed
// mode), no save removes anything, and a killed save's temporary file stays.
enum class ReplaceStatus {
    Ok,
    ReadOnly,  // the file's owner has taken its write permission away: it is left as it is
    Failed,    // any error; the old file is left as it was
};
struct ReplaceOptions {
    unsigned newMode = 0666;  // the permission bits of a new file, under the umask
    // A new file that root makes in a folder of another user is given to that user (and the
    // folder's group), so that user's own runs can still read and replace it.
    bool newFileToFolderOwner = false;
};
// Writes `bytes` as the file at `path`. A path that is a symbolic link is written through: the
// file the link names is replaced, in its own folder, and the link stays (OpenFileAt: as root, a
// link of another user only to what that user owns). A replaced file keeps its owner, group and
// permission bits (never set-id or sticky bits); when they cannot be kept (another owner, and not
// root) nothing is replaced. With `written`, the stamp of the new file as it stands after the
// rename, or nullopt when another writer has already replaced it again. On Failed, errno tells why
// (ReadOnly: EACCES). Once renamed the file holds the new bytes and the save is Ok: a folder sync
// that fails after the rename is said on stderr. Where the folder may not be read, the new file is
// synced again and the whole file system is synced on a thread of its own, which the save does not
// wait for (the program's exit does: WaitForFileSystemSyncs).
ReplaceStatus ReplaceFile(const std::string &path, std::string_view bytes, const ReplaceOptions &options = {},
                          std::optional<FileStamp> *written = nullptr);
// The same for the file `name` in the open folder `dir` (OpenFileAt): the folder is the one the
// descriptor holds, and a link standing at `name` is not followed but fails (ELOOP).
ReplaceStatus ReplaceFileAt(int dir, const std::string &name, std::string_view bytes,
                            const ReplaceOptions &options = {}, std::optional<FileStamp> *written = nullptr);

// Opens (and makes, when missing) the lock file `name` in the open folder `dir`, for flock: a
// regular file only, never through a link, without blocking on a FIFO, not inherited by a child
// process. A lock file that root makes in a folder of another user is given to that user, whose
// runs open it too. -1 on failure.
int OpenLockFileAt(int dir, const std::string &name);

// True while `name` in the open folder `dir` (not followed) is the file or folder open as `fd`: a
// check after a step that another process may have undone meanwhile.
bool NamesFile(int dir, const std::string &name, int fd);
// `count` random lowercase hex digits, for names that no other writer picks.
std::string RandomHexDigits(std::size_t count);

// The folder part of a path: "." for a bare name, "/" for a file at the root.
std::string ParentFolder(const std::string &path);
// The last part of a path, after its last slash (empty when the path ends in one).
std::string LastPathPart(const std::string &path);
// Makes dir and its missing parents with mode 0700; true when dir is then a folder. A folder that
// root makes inside a folder of another user is given to that user.
bool MakeFolders(const std::string &dir);

// The path with the symbolic links of its last part followed, through chains of links, to the
// file they name; that file need not exist. By name, for what needs a path (the USB lock folder);
// a save goes through OpenFileAt. Folders on the way are left as they are. nullopt when
// the chain is longer than the kernel follows (a loop) or a link cannot be read whole. Run as root,
// a link of another user is followed only to what that user owns (a file, or for a file not made
// yet the folder that will hold it), so a user's link cannot make root write over a file of root's.
std::optional<std::string> FollowFileLinks(std::string path);

// Waits, `limit` at most, until the syncs of whole file systems that saves left running on threads
// of their own (a folder the user may not read) are done: the program's exit waits for them, so
// that a save it said was done is on the disk. True when none is left running.
bool WaitForFileSystemSyncs(std::chrono::milliseconds limit);

// A FUSE file system for the tests that passes every operation through to a folder, as the
// desktop's network and user-space mounts do: it numbers its inodes itself, a number for each name
// (libfuse's default), so a file given a second name gets another number, and a file renamed keeps
// its own. It has no unnamed files and no locks of its own (the kernel keeps flocks). Run as root
// it makes what a caller makes as that caller's. With --fail-folder-sync, every sync of a folder
// fails with EIO, as on a failing disk.
//
// Built twice: against libfuse 3, and against libfuse 2's high-level interface (ZK_FUSE2), as many
// FUSE file systems still are (fusepy's, fusefat). libfuse 2 passes a change of one of a file's
// times alone (`touch -a`) on to no file system that has not said it takes UTIME_OMIT: it answers
// 0 and changes nothing.
//
//   zk470-test-passthrough-fs [--fail-folder-sync] <folder> <mount point> [libfuse options]

#ifdef ZK_FUSE2
#define FUSE_USE_VERSION 26
#else
#define FUSE_USE_VERSION 31
#endif
#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::string g_source;
bool g_failFolderSync = false;

std::string Real(const char *path)
{
    return g_source + path;
}

int Result(int rc)
{
    return rc < 0 ? -errno : 0;
}

// What a caller makes is that caller's, as if it had made it on the folder itself.
int GiveToCaller(const std::string &path)
{
    if (::geteuid() != 0)
        return 0;
    const fuse_context *caller = fuse_get_context();
    return Result(::lchown(path.c_str(), caller->uid, caller->gid));
}

#ifdef ZK_FUSE2
// libfuse 2 numbers inodes itself unless told `-o use_ino`.
int GetAttr(const char *path, struct stat *st)
{
    return Result(::lstat(Real(path).c_str(), st));
}

int GetOpenAttr(const char *, struct stat *st, fuse_file_info *fi)
{
    return Result(::fstat(static_cast<int>(fi->fh), st));
}
#else
void *Init(fuse_conn_info *, fuse_config *config)
{
    config->use_ino = 0;  // inode numbers are the server's own, one for each name
    return nullptr;
}

int GetAttr(const char *path, struct stat *st, fuse_file_info *fi)
{
    return Result(fi != nullptr ? ::fstat(static_cast<int>(fi->fh), st) : ::lstat(Real(path).c_str(), st));
}
#endif

int ReadLink(const char *path, char *buf, size_t size)
{
    const ssize_t n = ::readlink(Real(path).c_str(), buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = '\0';
    return 0;
}

int MakeFolder(const char *path, mode_t mode)
{
    const std::string real = Real(path);
    const int rc = Result(::mkdir(real.c_str(), mode));
    return rc != 0 ? rc : GiveToCaller(real);
}

int Unlink(const char *path)
{
    return Result(::unlink(Real(path).c_str()));
}

int RemoveFolder(const char *path)
{
    return Result(::rmdir(Real(path).c_str()));
}

int Symlink(const char *target, const char *path)
{
    const std::string real = Real(path);
    const int rc = Result(::symlink(target, real.c_str()));
    return rc != 0 ? rc : GiveToCaller(real);
}

#ifdef ZK_FUSE2
int Rename(const char *from, const char *to)
{
    return Result(::rename(Real(from).c_str(), Real(to).c_str()));
}
#else
int Rename(const char *from, const char *to, unsigned int flags)
{
    return Result(::renameat2(AT_FDCWD, Real(from).c_str(), AT_FDCWD, Real(to).c_str(), flags));
}
#endif

int Link(const char *from, const char *to)
{
    return Result(::link(Real(from).c_str(), Real(to).c_str()));
}

#ifdef ZK_FUSE2
// libfuse 2 names the file by its path alone for these, also when it is open.
int ChangeMode(const char *path, mode_t mode)
{
    return Result(::chmod(Real(path).c_str(), mode));
}

int ChangeOwner(const char *path, uid_t uid, gid_t gid)
{
    return Result(::lchown(Real(path).c_str(), uid, gid));
}

int Truncate(const char *path, off_t size)
{
    return Result(::truncate(Real(path).c_str(), size));
}

int TruncateOpen(const char *, off_t size, fuse_file_info *fi)
{
    return Result(::ftruncate(static_cast<int>(fi->fh), size));
}

int SetTimes(const char *path, const struct timespec times[2])
{
    return Result(::utimensat(AT_FDCWD, Real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}
#else
int ChangeMode(const char *path, mode_t mode, fuse_file_info *fi)
{
    return Result(fi != nullptr ? ::fchmod(static_cast<int>(fi->fh), mode) : ::chmod(Real(path).c_str(), mode));
}

int ChangeOwner(const char *path, uid_t uid, gid_t gid, fuse_file_info *fi)
{
    return Result(fi != nullptr ? ::fchown(static_cast<int>(fi->fh), uid, gid)
                                : ::lchown(Real(path).c_str(), uid, gid));
}

int Truncate(const char *path, off_t size, fuse_file_info *fi)
{
    return Result(fi != nullptr ? ::ftruncate(static_cast<int>(fi->fh), size) : ::truncate(Real(path).c_str(), size));
}

int SetTimes(const char *path, const struct timespec times[2], fuse_file_info *fi)
{
    return Result(fi != nullptr ? ::futimens(static_cast<int>(fi->fh), times)
                                : ::utimensat(AT_FDCWD, Real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}
#endif

int Open(const char *path, fuse_file_info *fi)
{
    const int fd = ::open(Real(path).c_str(), fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Create(const char *path, mode_t mode, fuse_file_info *fi)
{
    const std::string real = Real(path);
    const int fd = ::open(real.c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    const int rc = GiveToCaller(real);
    if (rc != 0) {
        ::close(fd);
        return rc;
    }
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Read(const char *, char *buf, size_t size, off_t offset, fuse_file_info *fi)
{
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Write(const char *, const char *buf, size_t size, off_t offset, fuse_file_info *fi)
{
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int StatFs(const char *path, struct statvfs *st)
{
    return Result(::statvfs(Real(path).c_str(), st));
}

int Release(const char *, fuse_file_info *fi)
{
    return Result(::close(static_cast<int>(fi->fh)));
}

int Sync(const char *, int dataOnly, fuse_file_info *fi)
{
    const int fd = static_cast<int>(fi->fh);
    return Result(dataOnly != 0 ? ::fdatasync(fd) : ::fsync(fd));
}

int OpenFolder(const char *path, fuse_file_info *fi)
{
    DIR *folder = ::opendir(Real(path).c_str());
    if (folder == nullptr)
        return -errno;
    fi->fh = reinterpret_cast<uint64_t>(folder);
    return 0;
}

#ifdef ZK_FUSE2
int ReadFolder(const char *, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *fi)
#else
int ReadFolder(const char *, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *fi, fuse_readdir_flags)
#endif
{
    DIR *folder = reinterpret_cast<DIR *>(fi->fh);
    ::rewinddir(folder);
    while (const dirent *entry = ::readdir(folder)) {
        struct stat st {};
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
#ifdef ZK_FUSE2
        if (fill(buf, entry->d_name, &st, 0) != 0)
#else
        if (fill(buf, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
#endif
            break;
    }
    return 0;
}

int ReleaseFolder(const char *, fuse_file_info *fi)
{
    return Result(::closedir(reinterpret_cast<DIR *>(fi->fh)));
}

int SyncFolder(const char *, int, fuse_file_info *fi)
{
    if (g_failFolderSync)
        return -EIO;
    return Result(::fsync(::dirfd(reinterpret_cast<DIR *>(fi->fh))));
}

}  // namespace

int main(int argc, char *argv[])
{
    std::vector<char *> args{argv[0]};
    int at = 1;
    if (at < argc && std::strcmp(argv[at], "--fail-folder-sync") == 0) {
        g_failFolderSync = true;
        ++at;
    }
    if (argc - at < 2) {
        std::fprintf(stderr, "usage: %s [--fail-folder-sync] <folder> <mount point> [libfuse options]\n", argv[0]);
        return 2;
    }
    char *source = ::realpath(argv[at++], nullptr);
    if (source == nullptr) {
        std::perror("the folder");
        return 2;
    }
    g_source = std::string(source) == "/" ? "" : source;
    std::free(source);
    for (; at < argc; ++at)
        args.push_back(argv[at]);
    // The caller's umask was applied by the kernel already.
    ::umask(0);

    fuse_operations ops{};
#ifdef ZK_FUSE2
    ops.fgetattr = GetOpenAttr;
    ops.ftruncate = TruncateOpen;
#else
    ops.init = Init;
#endif
    ops.getattr = GetAttr;
    ops.readlink = ReadLink;
    ops.mkdir = MakeFolder;
    ops.unlink = Unlink;
    ops.rmdir = RemoveFolder;
    ops.symlink = Symlink;
    ops.rename = Rename;
    ops.link = Link;
    ops.chmod = ChangeMode;
    ops.chown = ChangeOwner;
    ops.truncate = Truncate;
    ops.utimens = SetTimes;
    ops.open = Open;
    ops.create = Create;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = StatFs;
    ops.release = Release;
    ops.fsync = Sync;
    ops.opendir = OpenFolder;
    ops.readdir = ReadFolder;
    ops.releasedir = ReleaseFolder;
    ops.fsyncdir = SyncFolder;
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}

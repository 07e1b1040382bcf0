#pragma once
// File systems a test mounts for itself, as root: an ext4 image with 128-byte inodes (no birth
// times), tmpfs, bindfs (FUSE, the folder's own inode numbers), the tests' own FUSE passthrough
// that numbers inodes itself (tests/support/passthrough), built against libfuse 3 and against
// libfuse 2, NTFS through ntfs-3g, exFAT through exfat-fuse, FAT through fusefat and sshfs over a
// local sftp-server. They are mounted in a mount namespace of the test
// process's own, so they go with it whatever way it ends, and each is unmounted (lazily) and its
// server ended when it goes out of scope, also when the test fails. A loop device that a FUSE
// server holds is let go as soon as the server has it, so it is freed when the server ends. The
// files on NTFS, exFAT, FAT and sshfs are the test's other user's (test_child::TheUser), as a desktop
// mounts them for the user who plugged the disk in or named the server.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/xattr.h>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/Deadline.h"

namespace test_mount {

enum class Kind {
    Ext4WithoutBirthTimes,  // mkfs.ext4 -I 128 on a loop device
    Bindfs,                 // bindfs over a folder: real inode numbers, no unnamed files
    RenumberingFuse,        // the tests' passthrough: a new inode number for each name
    Fuse2,                  // the same built against libfuse 2's high-level interface, which passes
                            // no change of the access time alone on to the file system
    FailingFolderSyncs,     // the same, where every sync of a folder fails (EIO)
    Tmpfs,                  // unnamed files, extended attributes since Linux 6.6
    Ntfs,                   // ntfs-3g with its default options: no modes of its own, attributes
    NtfsFixedMode,          // ntfs-3g with fmask=0577: every file looks 0200
    ExfatFixedMode,         // exfat-fuse with fmask=0577: every file looks 0200, no attributes
    Fat,                    // FAT16 through fusefat (libfuse 2): every file 0700, no attributes, an
                            // access date without a time
    Sshfs,                  // sshfs: modes, no attributes, one link for a hard-linked file's first name;
                            // its server makes files under a umask of its own (022)
    BindfsOverAclFolder,    // bindfs over a folder whose default ACL lets the group write and others read
};

// Starts `argv` (found on PATH) with its output into `log`; the child's pid, -1 when it could not
// be started.
inline pid_t Start(const std::vector<std::string> &argv, const std::filesystem::path &log)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // A server ends with the test however the test ends: in the test's mount namespace it
        // would otherwise hold its own mount, and the namespace, for good.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(126);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        ::execvp(args[0], args.data());
        // Tools for root (mkfs.ext4, mount) where PATH lacks root's folders.
        for (const std::string folder : {"/usr/sbin/", "/sbin/"})
            if (argv.front().find('/') == std::string::npos)
                ::execv((folder + argv.front()).c_str(), args.data());
        std::fprintf(stderr, "%s: %s\n", args[0], std::strerror(errno));
        ::_exit(127);
    }
    return child;
}

// What a program wrote into `log`.
inline std::string Said(const std::filesystem::path &log)
{
    std::string text;
    if (std::FILE *f = std::fopen(log.c_str(), "r")) {
        char buf[512];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// Runs `argv` to its end; true when it exited with 0, else `error` says why.
inline bool Run(const std::vector<std::string> &argv, const std::filesystem::path &log, std::string &error)
{
    const pid_t child = Start(argv, log);
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = argv.front() + " failed: " + Said(log);
        return false;
    }
    return true;
}

// The first line that `argv` printed, run to its end; empty when it failed (`error` says why).
inline std::string Output(const std::vector<std::string> &argv, const std::filesystem::path &log, std::string &error)
{
    std::filesystem::remove(log);
    if (!Run(argv, log, error))
        return {};
    std::string said = Said(log);
    return said.substr(0, said.find('\n'));
}

// Mounts from here on are this process's and its children's alone.
inline bool PrivateMounts(std::string &error)
{
    static const int failed = [] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return errno;
        return 0;
    }();
    if (failed != 0)
        error = std::string("no mount namespace of the test's own: ") + std::strerror(failed);
    return failed == 0;
}

// A file system of `kind` mounted at `<where>/mnt`, with what it needs beside it in `where`.
class CMount {
public:
    CMount(Kind kind, const std::filesystem::path &where) : m_point(where / "mnt")
    {
        namespace fs = std::filesystem;
        if (::geteuid() != 0) {
            m_error = "only root mounts file systems";
            return;
        }
        if (!PrivateMounts(m_error))
            return;
        fs::create_directories(m_point);
        const fs::path source = where / "source", log = where / "mount.log";
        switch (kind) {
        case Kind::Ext4WithoutBirthTimes: {
            const fs::path image = where / "ext4.img";
            if (!MakeImage(image, {"mkfs.ext4", "-q", "-F", "-I", "128"}, log) ||
                !Run({"mount", "-o", "loop", image.string(), m_point.string()}, log, m_error))
                return;
            m_mounted = true;
            break;
        }
        case Kind::Bindfs:
            fs::create_directories(source);
            Serve({"bindfs", "-f", source.string(), m_point.string()}, log,
                  "bindfs (Debian package bindfs) does not mount");
            break;
        case Kind::RenumberingFuse:
        case Kind::FailingFolderSyncs: {
#ifdef ZK_PASSTHROUGH_FS
            fs::create_directories(source);
            std::vector<std::string> argv{ZK_PASSTHROUGH_FS};
            if (kind == Kind::FailingFolderSyncs)
                argv.push_back("--fail-folder-sync");
            argv.insert(argv.end(), {source.string(), m_point.string(), "-f", "-s", "-o",
                                     "allow_other,default_permissions,fsname=zk470-passthrough"});
            Serve(argv, log, "the tests' FUSE passthrough does not mount");
#else
            m_error = "the tests were built without libfuse3-dev (make deps installs it)";
#endif
            break;
        }
        case Kind::Fuse2: {
#ifdef ZK_PASSTHROUGH_FS2
            fs::create_directories(source);
            Serve({ZK_PASSTHROUGH_FS2, source.string(), m_point.string(), "-f", "-s", "-o",
                   "allow_other,default_permissions,fsname=zk470-passthrough2"},
                  log, "the tests' libfuse 2 passthrough does not mount");
#else
            m_error = "the tests were built without libfuse-dev (make deps installs it)";
#endif
            break;
        }
        case Kind::Tmpfs:
            if (!Run({"mount", "-t", "tmpfs", "-o", "size=32m", "zk470-test", m_point.string()}, log, m_error))
                return;
            m_mounted = true;
            break;
        case Kind::Ntfs:
        case Kind::NtfsFixedMode: {
            const fs::path image = where / "ntfs.img";
            std::string options = "uid=" + std::to_string(test_child::kOtherUser) +
                                  ",gid=" + std::to_string(test_child::kOtherGroup);
            if (kind == Kind::NtfsFixedMode)
                options += ",fmask=0577,dmask=0077";
            if (!MakeImage(image, {"mkntfs", "-q", "-F", "-f"}, log))
                return;
            Serve({"ntfs-3g", "-o", "no_detach,allow_other," + options, image.string(), m_point.string()}, log,
                  "ntfs-3g (Debian package ntfs-3g) does not mount");
            break;
        }
        case Kind::ExfatFixedMode: {
            const fs::path image = where / "exfat.img";
            if (!MakeImage(image, {"mkfs.exfat"}, log))
                return;
            // exfat-fuse reads a block device: a loop device, let go once the server holds it.
            const std::string device = Output({"losetup", "-f", "--show", image.string()}, where / "losetup.log", m_error);
            if (device.empty())
                return;
            Serve({"mount.exfat-fuse", "-d", "-o",
                   "allow_other,fmask=0577,dmask=0077,uid=" + std::to_string(test_child::kOtherUser) +
                       ",gid=" + std::to_string(test_child::kOtherGroup),
                   device, m_point.string()},
                  log, "exfat-fuse (Debian package exfat-fuse) does not mount");
            std::string ignored;
            Run({"losetup", "-d", device}, where / "losetup.log", ignored);
            break;
        }
        case Kind::Fat: {
            const fs::path image = where / "fat.img";
            if (!MakeImage(image, {"mkfs.fat"}, log))
                return;
            // fusefat writes only with rw+; it says much on its output, kept in the log.
            Serve({"fusefat", "-f", "-s", "-o",
                   "rw+,allow_other,uid=" + std::to_string(test_child::kOtherUser) +
                       ",gid=" + std::to_string(test_child::kOtherGroup),
                   image.string(), m_point.string()},
                  log, "fusefat (Debian packages fusefat, dosfstools) does not mount");
            break;
        }
        case Kind::Sshfs: {
            // The sftp server runs here, without an ssh daemon; what it holds is the user's, as
            // the files of the account a user names are.
            fs::create_directories(source);
            const fs::path server = where / "sftp-server";
            std::ofstream(server) << "#!/bin/sh\numask 022\nexec /usr/lib/openssh/sftp-server\n";
            fs::permissions(server, fs::perms::owner_all);
            Serve({"sshfs", "-f", "-o",
                   "allow_other,uid=" + std::to_string(test_child::kOtherUser) +
                       ",gid=" + std::to_string(test_child::kOtherGroup) + ",ssh_command=" + server.string(),
                   "localhost:" + source.string(), m_point.string()},
                  log, "sshfs (Debian packages sshfs, openssh-sftp-server) does not mount");
            break;
        }
        case Kind::BindfsOverAclFolder: {
            fs::create_directories(source);
            // user::rwx, group::rwx, mask::rwx, other::r-x as the default ACL holds them.
            const std::uint16_t entries[][4] = {{0x01, 7, 0xFFFF, 0xFFFF}, {0x04, 7, 0xFFFF, 0xFFFF},
                                                {0x10, 7, 0xFFFF, 0xFFFF}, {0x20, 5, 0xFFFF, 0xFFFF}};
            std::string acl("\x02\0\0\0", 4);
            acl.append(reinterpret_cast<const char *>(entries), sizeof entries);
            if (::setxattr(source.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
                m_error = std::string("no default ACL on the folder: ") + std::strerror(errno);
                return;
            }
            Serve({"bindfs", "-f", source.string(), m_point.string()}, log,
                  "bindfs (Debian package bindfs) does not mount");
            break;
        }
        }
    }
    ~CMount()
    {
        if (m_mounted)
            ::umount2(m_point.c_str(), MNT_DETACH);
        if (m_server > 0) {
            // Its file system is gone from the tree already: nothing is lost with it.
            ::kill(m_server, SIGKILL);
            int status = 0;
            ::waitpid(m_server, &status, 0);
        }
    }
    CMount(const CMount &) = delete;
    CMount &operator=(const CMount &) = delete;

    bool Ok() const { return m_mounted; }
    const std::string &Error() const { return m_error; }
    const std::filesystem::path &Point() const { return m_point; }

private:
    // Starts a FUSE server in the foreground (ntfs-3g with no_detach, exfat-fuse with -d) and
    // waits until its file system stands at the mount point (for up to the suite's deadline).
    // A file system of 32 MiB in the file `image`, made by `mkfs` (the image's name goes last).
    bool MakeImage(const std::filesystem::path &image, std::vector<std::string> mkfs, const std::filesystem::path &log)
    {
        std::ofstream(image).close();
        std::filesystem::resize_file(image, 32 << 20);
        mkfs.push_back(image.string());
        return Run(mkfs, log, m_error);
    }
    void Serve(const std::vector<std::string> &argv, const std::filesystem::path &log, const std::string &what)
    {
        struct stat below {};
        ::stat(m_point.parent_path().c_str(), &below);
        m_server = Start(argv, log);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
        while (m_server > 0 && std::chrono::steady_clock::now() < until) {
            struct stat now {};
            if (::stat(m_point.c_str(), &now) == 0 && now.st_dev != below.st_dev) {
                m_mounted = true;
                return;
            }
            int status = 0;
            if (::waitpid(m_server, &status, WNOHANG) == m_server) {
                m_server = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_error = what + ": " + Said(log);
    }

    std::filesystem::path m_point;
    bool m_mounted = false;
    pid_t m_server = -1;
    std::string m_error;
};

inline const char *Name(Kind kind)
{
    switch (kind) {
    case Kind::Ext4WithoutBirthTimes:
        return "ext4 with 128-byte inodes";
    case Kind::Bindfs:
        return "bindfs";
    case Kind::RenumberingFuse:
        return "a FUSE passthrough that numbers inodes itself";
    case Kind::Fuse2:
        return "a FUSE passthrough on libfuse 2";
    case Kind::FailingFolderSyncs:
        return "a FUSE passthrough whose folder syncs fail";
    case Kind::Tmpfs:
        return "tmpfs";
    case Kind::Ntfs:
        return "NTFS (ntfs-3g)";
    case Kind::NtfsFixedMode:
        return "NTFS (ntfs-3g) with fmask=0577";
    case Kind::ExfatFixedMode:
        return "exFAT (exfat-fuse) with fmask=0577";
    case Kind::Fat:
        return "FAT (fusefat)";
    case Kind::Sshfs:
        return "sshfs";
    case Kind::BindfsOverAclFolder:
        return "bindfs over a folder with a default ACL";
    }
    return "";
}

}  // namespace test_mount

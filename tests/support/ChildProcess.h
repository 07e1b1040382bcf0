#pragma once
// Running a part of a test in a child process, as this user or, when the test runs as root, as
// another one, and folders such a child can reach wherever the checkout lies.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_child {

// A user and group no account has, for tests run as root.
constexpr uid_t kOtherUser = 4242;
constexpr gid_t kOtherGroup = 4243;

struct Identity {
    uid_t uid;
    gid_t gid;
};

// How a child ended and what it wrote on stderr.
struct Ended {
    int status = -1;  // as waitpid gives it
    std::string said;
    // Its exit code; -1 when it did not exit (a signal ended it).
    int Code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// Who acts in a child of a test of what a user does: as root, the other user; else this user.
inline std::optional<Identity> TheUser()
{
    return ::geteuid() == 0 ? std::optional(Identity{kOtherUser, kOtherGroup}) : std::nullopt;
}

// Gives what the test made to the user who acts in its children (nothing to do when not root).
inline void GiveToTheUser(const std::filesystem::path &path)
{
    if (::geteuid() == 0) {
        EXPECT_EQ(::lchown(path.c_str(), kOtherUser, kOtherGroup), 0) << path;
    }
}

// In a child process: takes the identity `as` when given (only root may), or exits with 125.
inline void BecomeIn(std::optional<Identity> as)
{
    if (as && (::setgroups(0, nullptr) != 0 || ::setgid(as->gid) != 0 || ::setuid(as->uid) != 0))
        ::_exit(125);
}

// Starts `run` in a child process, as `as` when given, and returns at once: the child's pid. The
// child exits with what `run` returns.
inline pid_t StartInChild(const std::function<int()> &run, std::optional<Identity> as = std::nullopt)
{
    const pid_t child = ::fork();
    if (child == 0) {
        BecomeIn(as);
        ::_exit(run());
    }
    return child;
}

// Runs `run` in a child process, as `as` when given (only root may), and waits for it; the child
// exits with what `run` returns, 125 when it could not take the identity.
inline Ended RunInChild(const std::function<int()> &run, std::optional<Identity> as = std::nullopt)
{
    int err[2];
    EXPECT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
        BecomeIn(as);
        ::_exit(run());
    }
    ::close(err[1]);
    Ended ended;
    char buf[512];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        ended.said.append(buf, static_cast<std::size_t>(n));
    }
    ::close(err[0]);
    EXPECT_EQ(::waitpid(child, &ended.status, 0), child);
    return ended;
}

// A folder for a test whose children act as another user: under /tmp, reachable by every user
// (root's own home, where a checkout may lie, is not), removed with what it holds at the end.
class ReachableFolder {
public:
    ReachableFolder()
    {
        char name[] = "/tmp/zk470-other-user-XXXXXX";
        const char *made = ::mkdtemp(name);
        EXPECT_NE(made, nullptr);
        m_path = made != nullptr ? made : "/tmp";
        ::chmod(m_path.c_str(), 0755);
    }
    ~ReachableFolder()
    {
        // Modes the test set that would stop the removal are undone first.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                ::chmod(it->path().c_str(), 0700);
        std::filesystem::remove_all(m_path, ec);
    }
    ReachableFolder(const ReachableFolder &) = delete;
    ReachableFolder &operator=(const ReachableFolder &) = delete;

    const std::filesystem::path &Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace test_child

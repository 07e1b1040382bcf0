#pragma once
// A process a test owns (a server, a window manager, the program): it leads a process group of its
// own, so that what it starts ends with it, and the kernel ends it should the test die first, so
// that nothing a test started outlives it holding a display, a port or a lock.

#include "tests/support/Deadline.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <thread>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_process {

// In the child, right after the fork from the test process `parent` (its pid, taken before the
// fork), before anything else: the child leads a group of its own and gets `onTestDeath` when the
// test dies. Async-signal-safe only, so it serves a bare fork and QProcess::setChildProcessModifier
// alike. The kernel sends the signal when the thread that forked ends: fork from a thread that
// lives as long as the child should.
inline void TieToTest(pid_t parent, int onTestDeath = SIGKILL) noexcept
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, onTestDeath);
    // The test died before the signal was asked for: nothing would send it now.
    if (::getppid() != parent)
        ::_exit(1);
}

// The parent's half of TieToTest, right after the fork: the group is made before the parent can
// signal it, whichever of the two runs first (it fails harmlessly once the child has exec'd).
inline void GroupOf(pid_t child) noexcept
{
    if (child > 0)
        ::setpgid(child, child);
}

// Ends the child `pid`, which leads its own group, with what it started: `sig` to the group, and
// SIGKILL to it if it has not ended within the suite's deadline; what it left behind in its group
// gets SIGKILL once it has ended. Reaps it.
inline void EndGroup(pid_t pid, int sig = SIGTERM)
{
    if (pid <= 0)
        return;
    ::kill(-pid, sig);
    ::kill(pid, sig);  // should it not lead its group yet
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::kill(-pid, SIGKILL);
}

// A line a child writes on the pipe `fd` (without its end), read as it comes; empty when the pipe
// closes first (every writer ended) or nothing ends the line within the suite's deadline.
inline std::string ReadLine(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
    std::string line;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        if (c == '\n')
            return line;
        line.push_back(c);
    }
}

}  // namespace test_process

#pragma once
// An Xvfb of one screen of its own ("1920x1080"), on the display it chooses, reached by its local
// socket only. It keeps what was set on it (monitors) when its last client leaves. Display() is
// empty where Xvfb is not installed or did not start within the suite's deadline. It needs no Qt
// application: a test starts it before it makes its application on it.
//
// It is a process the test owns (tests/support/OwnedProcess.h): ended with the XvfbServer, and
// told to end (SIGTERM, so that it removes its socket) should the test die first. Make it on a
// thread that lives as long as it should: the main thread.
//
// A process's application stays on the display it first opened: a test program whose tests make
// their application on X shares one server, ProcessXvfbServer().

#include "tests/support/OwnedProcess.h"

#include <QString>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

class XvfbServer {
public:
    explicit XvfbServer(const QString &screen)
    {
        int fds[2];
        // Not inherited by what the test starts on other threads meanwhile: the read below ends
        // when Xvfb, the only other holder of the pipe, has written its display or ended.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // Everything the child needs is made before the fork: it only makes its group, keeps
        // the pipe's end across exec and execs.
        const std::string fd = std::to_string(fds[1]);
        const std::string depth = screen.toStdString() + "x24";
        m_pid = ::fork();
        if (m_pid == 0) {
            test_process::TieToTest(m_test, SIGTERM);
            ::fcntl(fds[1], F_SETFD, 0);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", depth.c_str(), "-nolisten", "tcp",
                     "-noreset", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        test_process::GroupOf(m_pid);
        ::close(fds[1]);
        // The display number Xvfb writes once it is ready; none when it ended first.
        const std::string number = m_pid > 0 ? test_process::ReadLine(fds[0]) : std::string();
        ::close(fds[0]);
        if (!number.empty())
            m_display = QStringLiteral(":") + QString::fromStdString(number);
        else
            Stop();
    }
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    const QString &Display() const { return m_display; }
    // The server's process; -1 when it did not start or has been ended.
    pid_t Pid() const { return m_pid; }

private:
    void Stop()
    {
        // A child forked from the test that exits normally runs the test's static destructors
        // too: the server is the test's to end.
        if (::getpid() == m_test)
            test_process::EndGroup(m_pid);
        m_pid = -1;
    }

    pid_t m_test = ::getpid();
    pid_t m_pid = -1;
    QString m_display;
};

// The X server of this test process, started by the first test that asks for it (on a screen of
// `screen`; later asks get the same server) and ended when the process ends. A Qt application
// made on it stays connected to it for the whole process, so every test of a program whose
// application runs on X asks for this one rather than starting one of its own.
inline const XvfbServer &ProcessXvfbServer(const QString &screen)
{
    static const XvfbServer server(screen);
    return server;
}

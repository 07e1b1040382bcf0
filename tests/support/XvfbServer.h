#pragma once
// An Xvfb of one screen of its own ("1920x1080"), on the display it chooses, reached by its local
// socket only. It keeps what was set on it (monitors) when its last client leaves. Display() is
// empty where Xvfb is not installed or did not start. It needs no Qt application: a test starts it
// before it makes its application on it.

#include <QString>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer {
public:
    explicit XvfbServer(const QString &screen)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // Everything the child needs is made before the fork: it only closes and execs.
        const std::string fd = std::to_string(fds[1]);
        const std::string depth = screen.toStdString() + "x24";
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", depth.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c = 0;
        std::string number;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        if (!number.empty())
            m_display = QStringLiteral(":") + QString::fromStdString(number);
    }
    ~XvfbServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    const QString &Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    QString m_display;
};

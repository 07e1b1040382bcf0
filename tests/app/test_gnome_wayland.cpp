// The program under GNOME's compositor: a headless mutter of the test's own on one virtual monitor
// of 3840 x 2160, with the session bus it needs started before it (dbus-daemon). The test sets
// the output's scale through mutter's display configuration (gdbus) and reads what the program
// asks of the compositor from its own protocol log (WAYLAND_DEBUG=client): the buffers its windows
// attach, their size and scale.
#include "app/MainFrm.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/Deadline.h"
#include "tests/support/OwnedProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What a Wayland client asked and was told, read from its WAYLAND_DEBUG=client lines.
class WaylandLog {
public:
    struct Attach {
        int surface = 0;
        QSize size;  // the buffer's pixels
        int scale = 1;
    };

    void Feed(const QByteArray &chunk)
    {
        m_pending += chunk;
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            Line(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }

    // The toplevel last given the title `title` (the compositor may give a new one the number of
    // one gone), and its surface.
    int Toplevel(const QString &title) const
    {
        for (auto t = m_titles.rbegin(); t != m_titles.rend(); ++t)
            if (t->second == title)
                return t->first;
        return 0;
    }
    int SurfaceOf(int toplevel) const { return Value(m_toplevelSurface, toplevel); }
    // The last buffer the surface attached and committed.
    std::optional<Attach> LastAttach(int surface) const
    {
        for (auto a = m_attaches.rbegin(); a != m_attaches.rend(); ++a)
            if (a->surface == surface)
                return *a;
        return std::nullopt;
    }
private:
    static int Value(const std::map<int, int> &m, int key)
    {
        const auto v = m.find(key);
        return v == m.end() ? 0 : v->second;
    }
    static int Id(const QString &arg)
    {
        const qsizetype at = arg.indexOf(QLatin1Char('@'));
        return at < 0 ? 0 : arg.mid(at + 1).toInt();
    }

    void Line(const QString &line)
    {
        static const QRegularExpression message(QStringLiteral(R"((->\s+)?(\w+)@(\d+)\.(\w+)\((.*)\)\s*$)"));
        const QRegularExpressionMatch m = message.match(line);
        if (!m.hasMatch() || m.captured(1).isEmpty())
            return;  // not a request
        const QString iface = m.captured(2), name = m.captured(4);
        const int self = m.captured(3).toInt();
        const QStringList args = m.captured(5).split(QStringLiteral(", "));
        const auto arg = [&](int i) { return args.value(i); };
        if (iface == QLatin1String("wl_shm_pool") && name == QLatin1String("create_buffer"))
            m_buffers[Id(arg(0))] = QSize(arg(2).toInt(), arg(3).toInt());
        else if (iface == QLatin1String("wl_surface") && name == QLatin1String("set_buffer_scale"))
            m_scales[self] = arg(0).toInt();
        else if (iface == QLatin1String("wl_surface") && name == QLatin1String("attach"))
            m_pendingBuffer[self] = Id(arg(0));
        else if (iface == QLatin1String("wl_surface") && name == QLatin1String("commit")) {
            if (const auto pending = m_pendingBuffer.find(self); pending != m_pendingBuffer.end()) {
                if (pending->second && m_buffers.count(pending->second))
                    m_attaches.push_back({self, m_buffers[pending->second], m_scales.count(self) ? m_scales[self] : 1});
                m_pendingBuffer.erase(pending);
            }
        } else if (iface == QLatin1String("wl_surface") && name == QLatin1String("destroy")) {
            m_scales.erase(self);
        } else if (iface == QLatin1String("xdg_wm_base") && name == QLatin1String("get_xdg_surface"))
            m_xdgSurface[Id(arg(0))] = Id(arg(1));
        else if (iface == QLatin1String("xdg_surface") && name == QLatin1String("get_toplevel")) {
            m_toplevelSurface[Id(arg(0))] = Value(m_xdgSurface, self);
        } else if (iface == QLatin1String("xdg_toplevel") && name == QLatin1String("set_title")) {
            QString title = m.captured(5);
            m_titles.emplace_back(self, title.mid(1, title.size() - 2));
        }
    }

    QByteArray m_pending;
    std::map<int, QSize> m_buffers;
    std::map<int, int> m_scales, m_pendingBuffer, m_xdgSurface, m_toplevelSurface;
    std::vector<std::pair<int, QString>> m_titles;  // in the order given
    std::vector<Attach> m_attaches;
};

// A process of the test's, in a process group of its own that ends with it (and with the test).
void StartOwned(QProcess &process, const QString &program, const QStringList &arguments)
{
    const pid_t test = ::getpid();
    process.setChildProcessModifier([test] { test_process::TieToTest(test); });
    process.start(program, arguments);
    process.waitForStarted(kTestDeadlineMs);
    test_process::GroupOf(pid_t(process.processId()));
}

void EndOwned(QProcess &process)
{
    if (process.state() != QProcess::NotRunning)
        test_process::EndGroup(pid_t(process.processId()));
    process.waitForFinished(kTestDeadlineMs);
}

// A headless mutter on one virtual monitor of 3840 x 2160 on a session bus of its own, in a runtime
// folder of its own; ended, bus and all, with the object (and with the test).
class Mutter {
public:
    explicit Mutter(double scale)
    {
        char name[] = "/tmp/zk-mutter-XXXXXX";  // short: a socket's path has room for 107 bytes
        m_runtime = ::mkdtemp(name) ? name : "";
        ::chmod(m_runtime.c_str(), 0700);
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DEBUG"})
            m_env.remove(QLatin1String(v));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtime));
        // A session bus of its own (what dbus-run-session starts), then mutter on it: each a process
        // of the test's, ended with it.
        StartOwned(m_bus, QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                          QStringLiteral("--print-address=1")});
        WaitUntil([&] { return m_bus.canReadLine() || m_bus.state() != QProcess::Running; }, kTestDeadlineMs);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (m_address.isEmpty())
            return;
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_mutter.setProcessEnvironment(m_env);
        StartOwned(m_mutter, QStringLiteral("mutter"),
                   {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                    QStringLiteral("--virtual-monitor"), QStringLiteral("3840x2160"), QStringLiteral("--wayland-display=wayland-zk")});
        const bool up = WaitUntil(
            [&] {
                return m_mutter.state() == QProcess::Running && std::filesystem::exists(m_runtime + "/wayland-zk") &&
                       !State().isEmpty();
            },
            kTestDeadlineMs);
        if (!up)
            return;
        m_env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-zk"));
        m_up = SetScale(scale);
    }
    ~Mutter()
    {
        EndOwned(m_mutter);
        EndOwned(m_bus);
        std::error_code ec;
        std::filesystem::remove_all(m_runtime, ec);
    }
    bool Up() const { return m_up; }
    std::string Said() { return m_mutter.readAllStandardError().right(2000).toStdString(); }
    QProcessEnvironment Environment() const { return m_env; }

    // The monitor at `scale`, through mutter's display configuration.
    bool SetScale(double scale)
    {
        const QString state = State();
        static const QRegularExpression serial(QStringLiteral(R"(^\(uint32 (\d+),)"));
        static const QRegularExpression monitor(QStringLiteral(R"(\(\('([^']+)', '[^']*', '[^']*', '[^']*'\), \[\('([^']+)')"));
        const QRegularExpressionMatch s = serial.match(state), mon = monitor.match(state);
        if (!s.hasMatch() || !mon.hasMatch())
            return false;
        const QString config = QStringLiteral("[(0, 0, %1, 0, true, [('%2', '%3', @a{sv} {})])]")
                                   .arg(QString::number(scale, 'f', 1), mon.captured(1), mon.captured(2));
        return !Call({QStringLiteral("org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig"), s.captured(1),
                      QStringLiteral("1"), config, QStringLiteral("@a{sv} {}")})
                    .isNull();
    }

private:
    QString Call(const QStringList &method) const
    {
        QProcess gdbus;
        gdbus.setProcessEnvironment(m_env);
        gdbus.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                                         QStringLiteral("org.gnome.Mutter.DisplayConfig"), QStringLiteral("--object-path"),
                                                         QStringLiteral("/org/gnome/Mutter/DisplayConfig"), QStringLiteral("--method")} +
                                                 method);
        if (!gdbus.waitForFinished(kTestDeadlineMs) || gdbus.exitCode() != 0)
            return {};
        return QString::fromUtf8(gdbus.readAllStandardOutput());
    }
    QString State() const
    {
        return Call({QStringLiteral("org.gnome.Mutter.DisplayConfig.GetCurrentState")});
    }
    std::string m_runtime;
    QProcessEnvironment m_env;
    QString m_address;
    QProcess m_bus, m_mutter;
    bool m_up = false;
};

// A loopback port that refuses connections: the program's link finds no device.
struct RefusingPort {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    RefusingPort()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~RefusingPort() { close(fd); }
};

// The program (this build's, or the one ZK_DESKTOP_SCALE_PROGRAM names) under `mutter`, with
// settings naming a loopback port that refuses it, its protocol log read as it comes.
class ProgramUnderMutter {
public:
    explicit ProgramUnderMutter(const Mutter &mutter)
    {
        const QString configHome = m_dir.path();
        QDir(configHome).mkpath(QStringLiteral("ZK-470"));
        QFile settings(configHome + QStringLiteral("/ZK-470/QX-ZK-470-GV1.00_GB2312.conf"));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Network]\nAddress=127.0.0.1\nPort=" + QByteArray::number(m_port.port) + "\n");
        settings.close();
        QProcessEnvironment env = mutter.Environment();
        for (const char *v : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                              "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_FONT_DPI"})
            env.remove(QLatin1String(v));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        m_app.setProcessEnvironment(env);
        const QString other = qEnvironmentVariable("ZK_DESKTOP_SCALE_PROGRAM");
        StartOwned(m_app, other.isEmpty() ? QStringLiteral(ZK_APP_BIN) : other, {});
    }
    ~ProgramUnderMutter() { EndOwned(m_app); }
    bool Running() const { return m_app.state() == QProcess::Running; }
    const WaylandLog &Log()
    {
        m_log.Feed(m_app.readAllStandardError());
        return m_log;
    }
    int MainSurface() { return Log().SurfaceOf(Log().Toplevel(QStringLiteral("ZK-470"))); }
    std::optional<WaylandLog::Attach> MainBuffer() { return Log().LastAttach(MainSurface()); }

private:
    QTemporaryDir m_dir;
    RefusingPort m_port;
    QProcess m_app;
    WaylandLog m_log;
};

std::string Said(const std::optional<WaylandLog::Attach> &a)
{
    if (!a)
        return "none";
    return std::to_string(a->size.width()) + "x" + std::to_string(a->size.height()) + " at scale " + std::to_string(a->scale);
}

// The main window's buffers at each scale of the output: 1204 x 699 at 1, 2408 x 1398 at 2
// (the window fits the output's 1920 x 1080 logical pixels at 2).
bool DrawsAt(ProgramUnderMutter &app, int scale)
{
    const QSize want = QSize(CMainFrame::kWidth, CMainFrame::kHeight) * scale;
    return WaitUntil(
        [&] {
            const auto a = app.MainBuffer();
            return a && a->size == want && a->scale == scale;
        },
        kTestDeadlineMs);
}

TEST(GnomeWayland, TheOutputsScaleChangedWhileTheProgramRunsIsDrawnAtOnceAtTheNewScale)
{
    QtTestApp();
    for (const int start : {1, 2}) {
        SCOPED_TRACE("started at scale " + std::to_string(start));
        Mutter mutter(start);
        ASSERT_TRUE(mutter.Up()) << "mutter does not start (make deps installs it): " << mutter.Said();
        ProgramUnderMutter app(mutter);
        ASSERT_TRUE(DrawsAt(app, start)) << Said(app.MainBuffer());
        for (const int scale : {3 - start, start, 3 - start}) {
            SCOPED_TRACE("scale " + std::to_string(scale));
            ASSERT_TRUE(mutter.SetScale(scale));
            EXPECT_TRUE(DrawsAt(app, scale)) << Said(app.MainBuffer());
        }
        EXPECT_TRUE(app.Running());
    }
}

}  // namespace

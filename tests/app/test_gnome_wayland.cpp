// The program under GNOME's compositor: a headless mutter of the test's own on one virtual monitor
// of 3840 x 2160, with the session bus it needs started before it (dbus-daemon). The test sets
// the output's scale through mutter's display configuration (gdbus) and reads what the program
// asks of the compositor from its own protocol log (WAYLAND_DEBUG=client): the buffers its windows
// attach, their size and scale, and what it tells of its dialogs. It clicks with a pointer of
// mutter's remote desktop (a session the test holds on that bus) and reads where mutter placed a
// window from mutter's own account of its placement (MUTTER_DEBUG=placement).
#include "app/MainFrm.h"
#include "app/VRX530.h"
#include "app/VRX530View.h"
#include "link/LinkState.h"
#include "platform/GlobalData.h"
#include "platform/qt/Language.h"
#include "tests/app/ScaleTestKit.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/Deadline.h"
#include "tests/support/NoHidDevices.h"
#include "tests/support/OwnedProcess.h"
#include "tests/support/TestDoubles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <set>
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
    int ParentOf(int toplevel) const { return Value(m_parents, toplevel); }
    // The toplevels made, in order, and how many of them are still there.
    std::vector<int> Toplevels() const { return m_toplevels; }
    std::size_t LiveToplevels() const { return m_live.size(); }
    // Whether the surface was marked a modal dialog (gtk_surface1.set_modal), and the toplevel
    // given its parent, before the surface's first picture (0: none yet).
    bool ModalBeforeItsFirstPicture(int surface) const { return Before(m_modalAt, surface, surface); }
    bool ParentedBeforeItsFirstPicture(int toplevel) const { return Before(m_parentAt, toplevel, SurfaceOf(toplevel)); }
    bool Pictured(int surface) const { return m_firstPicture.count(surface) != 0; }
    // The surface the pointer is over and where in it (logical pixels), as the compositor said.
    int PointerSurface() const { return m_pointerSurface; }
    QPointF PointerAt() const { return m_pointerAt; }
    std::size_t PointerEvents() const { return m_pointerEvents; }
    // The last buffer the surface attached and committed.
    std::optional<Attach> LastAttach(int surface) const
    {
        for (auto a = m_attaches.rbegin(); a != m_attaches.rend(); ++a)
            if (a->surface == surface)
                return *a;
        return std::nullopt;
    }
private:
    bool Before(const std::map<int, std::size_t> &at, int key, int surface) const
    {
        const auto told = at.find(key);
        const auto picture = m_firstPicture.find(surface);
        return told != at.end() && picture != m_firstPicture.end() && told->second < picture->second;
    }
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
        if (!m.hasMatch())
            return;
        const QString iface = m.captured(2), name = m.captured(4);
        const int self = m.captured(3).toInt();
        const QStringList args = m.captured(5).split(QStringLiteral(", "));
        const auto arg = [&](int i) { return args.value(i); };
        if (m.captured(1).isEmpty()) {  // an event
            if (iface == QLatin1String("wl_pointer") && name == QLatin1String("enter")) {
                m_pointerSurface = Id(arg(1));
                m_pointerAt = QPointF(arg(2).toDouble(), arg(3).toDouble());
            } else if (iface == QLatin1String("wl_pointer") && name == QLatin1String("motion")) {
                m_pointerAt = QPointF(arg(1).toDouble(), arg(2).toDouble());
            } else if (iface == QLatin1String("wl_pointer") && name == QLatin1String("leave")) {
                m_pointerSurface = 0;
            }
            ++m_pointerEvents;
            return;
        }
        ++m_requests;
        if (iface == QLatin1String("wl_shm_pool") && name == QLatin1String("create_buffer"))
            m_buffers[Id(arg(0))] = QSize(arg(2).toInt(), arg(3).toInt());
        else if (iface == QLatin1String("wl_surface") && name == QLatin1String("set_buffer_scale"))
            m_scales[self] = arg(0).toInt();
        else if (iface == QLatin1String("wl_surface") && name == QLatin1String("attach"))
            m_pendingBuffer[self] = Id(arg(0));
        else if (iface == QLatin1String("wl_surface") && name == QLatin1String("commit")) {
            if (const auto pending = m_pendingBuffer.find(self); pending != m_pendingBuffer.end()) {
                if (pending->second && m_buffers.count(pending->second)) {
                    m_attaches.push_back({self, m_buffers[pending->second], m_scales.count(self) ? m_scales[self] : 1});
                    m_firstPicture.emplace(self, m_requests);
                }
                m_pendingBuffer.erase(pending);
            }
        } else if (iface == QLatin1String("wl_surface") && name == QLatin1String("destroy")) {
            m_scales.erase(self);
            // The number may be given to a new surface.
            m_firstPicture.erase(self);
            m_modalAt.erase(self);
        } else if (iface == QLatin1String("xdg_wm_base") && name == QLatin1String("get_xdg_surface"))
            m_xdgSurface[Id(arg(0))] = Id(arg(1));
        else if (iface == QLatin1String("xdg_surface") && name == QLatin1String("get_toplevel")) {
            m_toplevelSurface[Id(arg(0))] = Value(m_xdgSurface, self);
            m_toplevels.push_back(Id(arg(0)));
            m_live.insert(Id(arg(0)));
        } else if (iface == QLatin1String("xdg_toplevel") && name == QLatin1String("destroy")) {
            m_live.erase(self);
            m_parentAt.erase(Id(arg(0)));
        } else if (iface == QLatin1String("xdg_toplevel") && name == QLatin1String("set_parent")) {
            m_parents[self] = Id(arg(0));
            m_parentAt.emplace(self, m_requests);
        } else if (iface == QLatin1String("gtk_shell1") && name == QLatin1String("get_gtk_surface")) {
            m_gtkSurface[Id(arg(0))] = Id(arg(1));
        } else if (iface == QLatin1String("gtk_surface1") && name == QLatin1String("set_modal")) {
            m_modalAt.emplace(Value(m_gtkSurface, self), m_requests);
        } else if (iface == QLatin1String("xdg_toplevel") && name == QLatin1String("set_title")) {
            QString title = m.captured(5);
            m_titles.emplace_back(self, title.mid(1, title.size() - 2));
        }
    }

    QByteArray m_pending;
    std::map<int, QSize> m_buffers;
    std::map<int, int> m_scales, m_pendingBuffer, m_xdgSurface, m_toplevelSurface, m_parents, m_gtkSurface;
    // When (the number of requests till then) a surface was first pictured, marked modal, a
    // toplevel given its parent.
    std::map<int, std::size_t> m_firstPicture, m_modalAt, m_parentAt;
    std::size_t m_requests = 0;
    std::vector<int> m_toplevels;
    std::set<int> m_live;
    int m_pointerSurface = 0;
    QPointF m_pointerAt;
    std::size_t m_pointerEvents = 0;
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
        QProcessEnvironment mutterEnv = m_env;
        mutterEnv.insert(QStringLiteral("MUTTER_DEBUG"), QStringLiteral("placement,geometry"));
        m_mutter.setProcessEnvironment(mutterEnv);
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
        if (!m_session.isEmpty())
            Notify(QStringLiteral("Stop"), {});
        QDBusConnection::disconnectFromBus(QStringLiteral("mutter"));
        EndOwned(m_mutter);
        EndOwned(m_bus);
        std::error_code ec;
        std::filesystem::remove_all(m_runtime, ec);
    }
    bool Up() const { return m_up; }
    std::string Said() { return Told().right(2000).toStdString(); }
    // All mutter said on stderr so far.
    QString Told()
    {
        m_told += QString::fromUtf8(m_mutter.readAllStandardError());
        return m_told;
    }

    // Where mutter placed the window it calls `name` (W0 the first), as it said last: its rectangle
    // after the last of its constraints (MUTTER_DEBUG=geometry), once placed (none before).
    QRectF Placed(const QString &name)
    {
        static const QRegularExpression line(
            QStringLiteral(R"((Placing window|Constraining) (W\d+)|info->current is (-?\d+),(-?\d+) \+(\d+),(\d+) after)"));
        QString window;
        bool placing = false;
        QRectF placed;
        for (auto m = line.globalMatch(Told()); m.hasNext();) {
            const QRegularExpressionMatch one = m.next();
            if (!one.captured(2).isEmpty()) {
                window = one.captured(2);
                placing = placing || (window == name && one.captured(1).startsWith(QLatin1Char('P')));
            } else if (window == name && placing)
                placed = QRectF(one.captured(3).toInt(), one.captured(4).toInt(), one.captured(5).toInt(), one.captured(6).toInt());
        }
        return placed;
    }
    // The name mutter gave the last window it placed over its transient parent.
    QString LastCentredOnItsParent()
    {
        static const QRegularExpression centred(QStringLiteral(R"(Centered window (W\d+) over transient parent)"));
        QString last;
        for (auto m = centred.globalMatch(Told()); m.hasNext();)
            last = m.next().captured(1);
        return last;
    }
    // The names of the windows mutter placed, in order.
    QStringList PlacedWindows()
    {
        static const QRegularExpression placing(QStringLiteral(R"(Placing window (W\d+))"));
        QStringList names;
        for (auto m = placing.globalMatch(Told()); m.hasNext();)
            names << m.next().captured(1);
        return names;
    }

    // A pointer of mutter's remote desktop: into the layout's top left corner (it stops at the
    // edges), moved by a distance, and a click of its left button where it stands. mutter may
    // speed a move up, as it does a mouse's.
    bool PointerToTheCorner()
    {
        return (!m_session.isEmpty() || StartPointer()) && PointerBy(QPointF(-20000, -20000));
    }
    bool PointerBy(QPointF by) { return Notify(QStringLiteral("NotifyPointerMotionRelative"), {by.x(), by.y()}); }
    bool Click()
    {
        constexpr int kLeft = 0x110;  // BTN_LEFT
        return Notify(QStringLiteral("NotifyPointerButton"), {kLeft, true}) &&
               Notify(QStringLiteral("NotifyPointerButton"), {kLeft, false});
    }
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
    // The remote desktop's session lives as long as the connection that made it: the test's own.
    // Plain calls: an interface object would have QtDBus introspect the service and keep what it
    // built for the life of the process.
    bool StartPointer()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("mutter"));
        const QDBusReply<QDBusObjectPath> session = bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
            QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession")));
        if (!session.isValid())
            return false;
        m_session = session.value().path();
        return Notify(QStringLiteral("Start"), {});
    }
    bool Notify(const QString &method, const QVariantList &args)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), m_session,
                                                           QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
        call.setArguments(args);
        const QDBusMessage reply = QDBusConnection(QStringLiteral("mutter")).call(call);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    std::string m_runtime;
    QProcessEnvironment m_env;
    QString m_address, m_told;
    QProcess m_bus, m_mutter;
    bool m_up = false;
    QString m_session;  // the remote desktop session's object path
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


// Where the view's close button stands in the main window, from the program's own layout.
QPoint CloseButtonOfTheView()
{
    QtTestApp();
    const RefusingPort port;
    CMemorySettings settings;
    ScopedAppSettings scoped{settings};
    settings.Write("Network", "Address", "127.0.0.1");
    settings.WriteInt("Network", "Port", port.port);
    CNoHidDevices hid;
    CVRX530App app;
    app.SetHidBackend(&hid);
    EXPECT_TRUE(app.InitInstance());
    QPoint close;
    if (CMainFrame *frame = app.MainFrame(); auto *view = frame ? frame->findChild<CVRX530View *>() : nullptr) {
        const QWidget *w = view->Control(CVRX530View::IDC_CLOSE);
        close = w->mapTo(frame, w->rect().center());
    }
    app.ExitInstance(0);
    SetUiLanguage(false);
    g_nLinkMode = LINK_NONE;
    return close;
}

// The pointer onto a point of a surface (logical pixels): from the layout's corner towards where
// mutter placed the surface's window, then by what the compositor tells the program of where the
// pointer stands in it, until it stands there.
bool PointerOnto(Mutter &mutter, ProgramUnderMutter &app, int surface, QPointF windowAt, QPointF point)
{
    if (!mutter.PointerToTheCorner())
        return false;
    // Short steps, which mutter speeds up little.
    const QPointF target = windowAt + point;
    constexpr int kSteps = 64;
    for (int step = 0; step < kSteps && app.Log().PointerSurface() != surface; ++step) {
        mutter.PointerBy(target / kSteps);
        QTest::qWait(5);
    }
    return WaitUntil(
        [&] {
            if (app.Log().PointerSurface() != surface)
                return false;
            const QPointF by = point - app.Log().PointerAt();
            if (std::abs(by.x()) < 0.5 && std::abs(by.y()) < 0.5)
                return true;
            const std::size_t told = app.Log().PointerEvents();
            mutter.PointerBy(by / 2);
            WaitUntil([&] { return app.Log().PointerEvents() != told; }, kTestDeadlineMs);
            return false;
        },
        kTestDeadlineMs);
}

// The close button's exit prompt is the main window's modal dialog, told so before its first
// picture, and mutter centres it on the main window (across it, a third of the way down): mutter's
// own account of where it placed both.
TEST(GnomeWayland, TheExitPromptStandsCentredOnTheMainWindow)
{
    const QPoint close = CloseButtonOfTheView();
    ASSERT_FALSE(close.isNull());
    Mutter mutter(1);
    ASSERT_TRUE(mutter.Up()) << "mutter does not start (make deps installs it): " << mutter.Said();
    ProgramUnderMutter app(mutter);
    ASSERT_TRUE(DrawsAt(app, 1)) << Said(app.MainBuffer());
    const int mainToplevel = app.Log().Toplevel(QStringLiteral("ZK-470"));
    // mutter's first window is the main window.
    QRectF mainRect;
    ASSERT_TRUE(WaitUntil([&] { return (mainRect = mutter.Placed(QStringLiteral("W0"))).isValid(); }, kTestDeadlineMs))
        << mutter.Said();
    ASSERT_EQ(mainRect.size(), QSizeF(CMainFrame::kWidth, CMainFrame::kHeight));

    // The popup of the first connection (refused here) came and went: the main window alone. The
    // close button clicked; the prompt is the next window the program pictures.
    ASSERT_TRUE(WaitUntil([&] { return app.Log().Toplevels().size() > 1 && app.Log().LiveToplevels() == 1; }, kTestDeadlineMs));
    const std::size_t made = app.Log().Toplevels().size();
    ASSERT_TRUE(PointerOnto(mutter, app, app.MainSurface(), mainRect.topLeft(), close)) << "the pointer does not reach the close button";
    const int placedBefore = mutter.PlacedWindows().size();
    ASSERT_TRUE(mutter.Click());
    int prompt = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<int> toplevels = app.Log().Toplevels();
            for (std::size_t i = made; i < toplevels.size() && !prompt; ++i)
                if (app.Log().Pictured(app.Log().SurfaceOf(toplevels[i])))
                    prompt = toplevels[i];
            return prompt != 0 && mutter.PlacedWindows().size() > placedBefore;
        },
        kTestDeadlineMs))
        << "no exit prompt";
    EXPECT_EQ(app.Log().ParentOf(prompt), mainToplevel);
    EXPECT_TRUE(app.Log().ParentedBeforeItsFirstPicture(prompt));
    EXPECT_TRUE(app.Log().ModalBeforeItsFirstPicture(app.Log().SurfaceOf(prompt))) << "the prompt is not told to be a modal dialog";

    const QString name = mutter.PlacedWindows().value(placedBefore);
    QRectF promptRect;
    ASSERT_TRUE(WaitUntil([&] { return (promptRect = mutter.Placed(name)).isValid(); }, kTestDeadlineMs));
    const auto said = [&] {
        return "prompt at " + std::to_string(promptRect.x()) + "," + std::to_string(promptRect.y()) + " " +
               std::to_string(promptRect.width()) + "x" + std::to_string(promptRect.height()) + ", the main window at " +
               std::to_string(mainRect.x()) + "," + std::to_string(mainRect.y());
    };
    EXPECT_EQ(mutter.LastCentredOnItsParent(), name) << said();
    // mutter centres the prompt's whole surface, Qt's decoration's few pixels of margin and all.
    EXPECT_LE(std::abs(promptRect.center().x() - mainRect.center().x()), 4) << said();
    EXPECT_TRUE(mainRect.contains(promptRect)) << said();
    std::printf("%s\n", said().c_str());  // the figures, for a run by hand
    EXPECT_TRUE(app.Running());
}

}  // namespace

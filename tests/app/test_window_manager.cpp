// The program itself under a real X server and window manager, at the scales 1 and 2: a click on
// the title strip leaves the window where it is and a drag moves it with the mouse (openbox,
// metacity, icewm, xfwm4, kwin); quick drags with every core busy and with the window manager held
// up, and drags held still before the release, move the window by their distance and leave it
// still (fluxbox too, which places a program's window past the screen's edge as openbox does); under twm, and after a window manager
// was killed, a drag keeps the press point under the pointer to the pixel; what another program,
// another client's grab, the window manager's keyboard move or its menu do right after a drag
// stands (openbox, metacity, xfwm4, icewm); a drag into the screen's edge and back under a window manager that keeps a
// window a program places inside the screen (metacity); the exit question, the help box and the
// factory-reset question transient for the main window and centred on it, and the dialogs and
// boxes of a framed dialog centred on its frame (icewm, whose frames are taller at the top). Each
// test starts its own server on a free display, the window manager on it and the program,
// connected to the simulated device over loopback, and ends them all whatever happens. The mouse
// and the keys are xdotool's; what the window system shows is read back with xprop and xwininfo.
#include "app/MainFrm.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/ScreenFit.h"
#include "protocol/CommandFrame.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/support/Deadline.h"
#include "tests/support/OwnedProcess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Polls until the condition holds or the deadline passes; the condition's last value.
template <class Condition>
bool Eventually(Condition &&condition, int timeoutMs = kTestDeadlineMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// A process of the test's own: ended with the test, and by the kernel should the test die first.
class Child {
public:
    Child()
    {
        // A process group of its own, so that what it starts (the session bus daemon of
        // dbus-run-session, a window manager's helpers) ends with it.
        const pid_t parent = ::getpid();
        m_process.setChildProcessModifier([parent] { test_process::TieToTest(parent); });
    }
    ~Child() { Stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    QProcess &Process() { return m_process; }
    bool Start(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(program, args);
        if (!m_process.waitForStarted(kTestDeadlineMs))
            return false;
        m_group = pid_t(m_process.processId());
        test_process::GroupOf(m_group);
        return true;
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    // Ends it at once, with no chance to tidy up (what it left on the root window stays), and
    // whatever it started.
    void Kill()
    {
        Signal(SIGKILL);
        m_process.kill();
        m_process.waitForFinished(-1);
    }
    qint64 Pid() const { return m_process.processId(); }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning) {
            Signal(SIGKILL);  // what it started and left behind
            return;
        }
        Signal(SIGTERM);
        if (!m_process.waitForFinished(kTestDeadlineMs)) {
            Signal(SIGKILL);
            m_process.waitForFinished(-1);
        }
        Signal(SIGKILL);
    }

private:
    // A signal to its whole process group, while it has one.
    void Signal(int sig) const
    {
        if (m_group > 0)
            ::kill(-m_group, sig);
    }

    QProcess m_process;
    pid_t m_group = 0;
};

// A screen of this many device pixels, managed by this window manager, with the program at this
// scale.
struct Desktop {
    const char *name;  // for the test's name
    QStringList windowManager;  // its program and arguments
    int scale;
    QSize screen;
    bool panel = false;  // it shows a panel that takes room at a screen's edge (icewm's task bar)
    bool ewmh = true;  // it names itself on the root window (twm does not)
    const char *kwinrc = nullptr;  // kwin's settings, in a settings folder of its own
    // Monitors that split the screen, as xrandr sets them (none: the screen is one monitor), and
    // the user's scale of each (QT_SCREEN_SCALE_FACTORS, in the same order).
    std::vector<QRect> monitors = {};
    const char *screenFactors = nullptr;
    // The window manager knows the first monitor alone (0: it knows them all): it keeps this many
    // pixels of a window on that monitor, and the window below its work area's top. xfwm4 takes
    // the monitors from GTK 3, which leaves out a monitor without an output of its own, as the
    // second one xrandr sets on Xvfb (whose one output the first holds).
    int keptOnFirst = 0;
};

// Xvfb on a display it picks, a window manager managing it, and the X tools run against it.
class XSession {
public:
    // Starts both; false (with the reason in `error`) when they do not come up. A window manager
    // that does not take the display within its time (seen once in a while when many servers
    // start and end at once) is tried again on a new server.
    bool Start(const Desktop &desktop, QString &error)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (StartOnce(desktop, error))
                return true;
            m_wm.Stop();
            m_server.Stop();
        }
        return false;
    }

    const QProcessEnvironment &Environment() const { return m_env; }

    // The window manager's own process (under dbus-run-session, its child).
    pid_t WindowManagerPid() const
    {
        // The session's bus daemon is its child too: the window manager's is the one of its name.
        const QString child = Run({"pgrep", "-P", QString::number(m_wm.Pid()), "-x", m_wmName.left(15)}).section('\n', 0, 0).trimmed();
        return child.isEmpty() ? pid_t(m_wm.Pid()) : pid_t(child.toInt());
    }
    // Killed (SIGKILL): its properties stay on the root window.
    void KillWindowManager()
    {
        ::kill(WindowManagerPid(), SIGKILL);
        m_wm.Kill();
    }
    // Another window manager on the same display.
    bool StartAnotherWindowManager(const QStringList &command) { return StartWindowManager(m_other, command); }

    // A tool's standard output; empty when it fails.
    QString Run(const QStringList &command) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(command.first(), command.mid(1));
        if (!p.waitForFinished(kTestDeadlineMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            p.kill();
            p.waitForFinished(-1);
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // The windows of a process that are on the screen.
    std::vector<qulonglong> VisibleWindows(qint64 pid) const { return Windows(pid, true); }
    // The windows of a process, on the screen or not (made, and not destroyed).
    std::vector<qulonglong> Windows(qint64 pid, bool visibleOnly = false) const
    {
        QStringList command{"xdotool", "search"};
        if (visibleOnly)
            command << "--onlyvisible";
        std::vector<qulonglong> ids;
        for (const QString &line : Run(command << "--pid" << QString::number(pid)).split('\n', Qt::SkipEmptyParts))
            ids.push_back(line.trimmed().toULongLong());
        return ids;
    }
    // The client area on the screen (no frame); invalid when the window is gone.
    QRect Geometry(qulonglong id) const
    {
        const QString info = Run({"xwininfo", "-id", QString::number(id)});
        const auto value = [&](const char *key) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(key))).match(info);
            return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
        };
        const auto x = value("Absolute upper-left X"), y = value("Absolute upper-left Y"), w = value("Width"), h = value("Height");
        return x && y && w && h ? QRect(*x, *y, *w, *h) : QRect();
    }
    // The window's frame on the screen: its client area and the frame the window manager put
    // around it.
    std::optional<QRect> Frame(qulonglong id) const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                                              .match(Run({"xprop", "-id", QString::number(id), "_NET_FRAME_EXTENTS"}));
        const QRect client = Geometry(id);
        if (!m.hasMatch() || !client.isValid())
            return std::nullopt;
        // Left, right, top, bottom.
        return client.adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    }
    // Whether a window manager put the window into a frame of its own.
    bool Framed(qulonglong id) const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Parent window id: \\S+ ([^\\n]*)"))
                                              .match(Run({"xwininfo", "-tree", "-id", QString::number(id)}));
        return m.hasMatch() && !m.captured(1).contains(QLatin1String("the root window"));
    }
    // The connection's transfer popup (a tool window): it comes and goes with the device's
    // transfers by itself, over whatever the test opened.
    bool TransferPopup(qulonglong id) const
    {
        return Run({"xprop", "-id", QString::number(id), "_NET_WM_WINDOW_TYPE"}).contains(QLatin1String("_NET_WM_WINDOW_TYPE_UTILITY"));
    }
    // The window that has the keyboard's focus (the window manager made it active): typed keys go
    // to it. 0 when none has.
    qulonglong Focused() const { return Run({"xdotool", "getwindowfocus"}).trimmed().toULongLong(); }
    qulonglong TransientFor(qulonglong id) const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)")).match(Run({"xprop", "-id", QString::number(id), "WM_TRANSIENT_FOR"}));
        return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
    }

    bool MouseTo(QPoint p) const { return Do({"xdotool", "mousemove", QString::number(p.x()), QString::number(p.y())}); }
    bool Click(QPoint p) const
    {
        return Do({"xdotool", "mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    }
    bool Press(QPoint p) const
    {
        return Do({"xdotool", "mousemove", QString::number(p.x()), QString::number(p.y()), "mousedown", "1"});
    }
    bool Release() const { return Do({"xdotool", "mouseup", "1"}); }
    // The mouse from `from` to `to` in steps of about `step` pixels, 10 ms apart, as a hand moves.
    bool MoveThrough(QPoint from, QPoint to, int step) const
    {
        const QPoint by = to - from;
        const int n = std::max(1, std::max(std::abs(by.x()), std::abs(by.y())) / step);
        QStringList command{"xdotool"};
        for (int i = 1; i <= n; ++i) {
            const QPoint at = from + by * i / n;
            command << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep" << "0.01";
        }
        return Do(command);
    }
    // A press, a move and a release in one go, as fast as the server takes them.
    bool QuickDrag(QPoint from, QPoint to) const
    {
        return Do({"xdotool", "mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                   QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
    }
    // A quick drag as a hand makes it: the press, 50 ms later a move by `by`, 150 ms later the
    // release.
    bool HandDrag(QPoint from, QPoint by) const
    {
        const QPoint to = from + by;
        return Do({"xdotool", "mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.2", "mousedown", "1",
                   "sleep", "0.05", "mousemove", QString::number(to.x()), QString::number(to.y()), "sleep", "0.15", "mouseup", "1"});
    }
    bool Key(const char *key) const { return Do({"xdotool", "key", key}); }
    // xdotool with these arguments.
    bool Xdotool(const QStringList &args) const { return Do(QStringList{"xdotool"} + args); }
    QString Display() const { return m_display; }
    bool Type(const char *text) const { return Do({"xdotool", "type", "--delay", "20", text}); }
    // Monitor `i` (M1, M2...) set on the screen at `m`, of 96 dots per inch, the first over the
    // server's own output; and taken away.
    bool SetMonitor(int i, const QRect &m) const
    {
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(m.width()).arg(m.width() * 254 / 960).arg(m.height()).arg(m.height() * 254 / 960)
                                     .arg(m.x()).arg(m.y());
        return Do({"xrandr", "--setmonitor", QStringLiteral("M%1").arg(i + 1), geometry, i == 0 ? "screen" : "none"});
    }
    bool DeleteMonitor(int i) const { return Do({"xrandr", "--delmonitor", QStringLiteral("M%1").arg(i + 1)}); }

private:
    bool StartOnce(const Desktop &desktop, QString &error)
    {
        const QSize screen = desktop.screen;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        m_server.Process().setStandardErrorFile(QProcess::nullDevice());
        // -displayfd: the server takes the first free display and writes its number when ready.
        // Only the abstract local socket: no socket file that another server may take over.
        // -noreset: the server keeps what was set on it (the monitors) when its last client leaves.
        if (!m_server.Start(QStringLiteral("Xvfb"),
                            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                             QStringLiteral("-nolisten"), QStringLiteral("unix"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())},
                            env)) {
            error = QStringLiteral("Xvfb does not start (make deps installs it)");
            return false;
        }
        QByteArray out;
        if (!Eventually([&] {
                m_server.Process().waitForReadyRead(100);
                out += m_server.Process().readAllStandardOutput();
                return out.contains('\n') || !m_server.Running();
            }) ||
            !m_server.Running()) {
            error = QStringLiteral("Xvfb names no display");
            return false;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_env = env;
        // The monitors, before the window manager reads them.
        for (std::size_t i = 0; i < desktop.monitors.size(); ++i)
            SetMonitor(int(i), desktop.monitors[i]);
        if (!desktop.monitors.empty() &&
            !Run({"xrandr", "--listmonitors"}).startsWith(QStringLiteral("Monitors: %1").arg(desktop.monitors.size()))) {
            error = QStringLiteral("xrandr (make deps installs it) did not set the monitors");
            return false;
        }
        if (desktop.windowManager.isEmpty())
            return true;  // none
        m_wmConfig.reset();
        if (desktop.kwinrc) {
            m_wmConfig = std::make_unique<QTemporaryDir>();
            QFile rc(m_wmConfig->filePath(QStringLiteral("kwinrc")));
            if (!m_wmConfig->isValid() || !rc.open(QIODevice::WriteOnly) || rc.write(desktop.kwinrc) < 0) {
                error = QStringLiteral("no settings folder for the window manager");
                return false;
            }
        }
        const QString wm = desktop.windowManager.first();
        m_wmName = desktop.windowManager.value(wm == QLatin1String("dbus-run-session") ? 1 : 0);
        if (!StartWindowManager(m_wm, desktop.windowManager)) {
            error = QStringLiteral("%1 does not start (make deps installs it)").arg(wm);
            return false;
        }
        // Managing once it names its check window on the root window; twm, which names itself
        // nowhere, once it has set up its screen (it puts its colour priorities on the root
        // window then), so that the program's window is mapped into a frame of its.
        const auto managing = [&] {
            return desktop.ewmh ? Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id #")
                                : Run({"xprop", "-root", "_MIT_PRIORITY_COLORS"}).contains("CARDINAL");
        };
        if (!Eventually(managing)) {
            error = QStringLiteral("%1 (%2) does not manage the display %3: %4")
                        .arg(wm, m_wm.Running() ? QStringLiteral("running") : QStringLiteral("ended"), m_display,
                             QString::fromLocal8Bit(m_wm.Process().readAll()));
            return false;
        }
        // A panel's room is kept free once the panel is up. A window placed before that stands on
        // the whole screen, and a drag may then meet the panel's edge, which the window manager
        // holds it to.
        if (desktop.panel && !Eventually([&] { return WorkAreaHeight() > 0 && WorkAreaHeight() < screen.height(); })) {
            error = QStringLiteral("%1 keeps no room for its panel").arg(wm);
            return false;
        }
        return true;
    }

    // The height of the first desktop's work area (_NET_WORKAREA: x, y, width, height), 0 while the
    // window manager names none.
    int WorkAreaHeight() const
    {
        const QString out = Run({"xprop", "-root", "_NET_WORKAREA"});
        const qsizetype eq = out.indexOf(QLatin1Char('='));
        const QStringList values = eq < 0 ? QStringList{} : out.mid(eq + 1).split(QLatin1Char(','));
        return values.size() >= 4 ? values[3].trimmed().toInt() : 0;
    }

    bool StartWindowManager(Child &child, const QStringList &command)
    {
        // kwin is a Qt program: on X11, and not taking the test's own settings.
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char *var : {"KDE_FULL_SESSION", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"})
            env.remove(QLatin1String(var));
        if (m_wmConfig)
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_wmConfig->path());
        child.Process().setProcessChannelMode(QProcess::MergedChannels);
        return child.Start(command.first(), command.mid(1), env);
    }

    bool Do(const QStringList &command) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(command.first(), command.mid(1));
        return p.waitForFinished(kTestDeadlineMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    Child m_server, m_wm, m_other;
    std::unique_ptr<QTemporaryDir> m_wmConfig;
    QString m_wmName;  // the window manager's program
    QString m_display;
    QProcessEnvironment m_env;
};

// Points of the main window, in its own (unscaled) pixels from its top left corner: the view sits
// inside the window's masked margin, with the title strip along its top.
QPoint ViewOrigin() { return CMainFrame::VisibleRect(QSize(CMainFrame::kWidth, CMainFrame::kHeight)).topLeft(); }
// An empty part of the title strip, right of the status text and left of the window buttons.
QPoint EmptyTitleStripPoint() { return ViewOrigin() + QPoint(700, 12); }
// A point of template 101's control at these dialog units, this far into it.
QPoint TemplateControl(int x, int y, QPoint into)
{
    InitQtGlobals();
    const DialogUnits units = DialogUnitsOf(MakePointFont(QStringLiteral("Arial"), 80));
    return ViewOrigin() + DluRect(x, y, 1, 1, units).topLeft() + into;
}
// The close button (2773, 18 pixels square), the Options button (8802) and the Mixer button.
QPoint CloseButtonCentre() { return TemplateControl(780, 3, QPoint(9, 9)); }
QPoint OptionsButton() { return TemplateControl(92, 4, QPoint(16, 10)); }
QPoint MixerButton() { return TemplateControl(198, 4, QPoint(16, 10)); }

// Another client of the X server, as a popup menu, a screen locker or a window tool is: it holds
// the pointer, moves a window and sees what other clients send to the root window meanwhile (a
// window manager's move cancelled, a button's release), and it tells whether another client
// holds the pointer or the keyboard without taking either.
class OtherClient {
public:
    explicit OtherClient(const QString &display)
    {
        int screen = 0;
        m_c = xcb_connect(display.toLocal8Bit().constData(), &screen);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (; it.rem && screen > 0; --screen)
            xcb_screen_next(&it);
        m_root = it.data->root;
        static const char name[] = "_NET_WM_MOVERESIZE";
        if (auto *r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof name - 1, name), nullptr)) {
            m_moveResize = r->atom;
            std::free(r);
        }
        // What is sent to the root window for window managers: client messages (to its
        // substructure) and button releases.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_RELEASE;
        m_ok = !xcb_request_check(m_c, xcb_change_window_attributes_checked(m_c, m_root, XCB_CW_EVENT_MASK, &mask));
        // A window of its own, never shown, whose property changes tell the server's time.
        m_clock = xcb_generate_id(m_c);
        const uint32_t changes = XCB_EVENT_MASK_PROPERTY_CHANGE;
        m_ok = m_ok && !xcb_request_check(m_c, xcb_create_window_checked(m_c, 0, m_clock, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                                                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &changes));
    }
    ~OtherClient() { xcb_disconnect(m_c); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;
    bool Ok() const { return m_ok; }

    struct Sent {
        int cancels = 0;  // _NET_WM_MOVERESIZE_CANCEL
        int moves = 0;  // other _NET_WM_MOVERESIZE requests
        int releases = 0;  // button releases sent to the root window
    };
    // Holds the pointer for `ms` (taking it as soon as no other client holds it), and what was
    // sent to the root window meanwhile; nothing when the pointer was never had.
    std::optional<Sent> HoldPointer(int ms)
    {
        Drain();
        bool held = false;
        Eventually([&] {
            const auto asked = xcb_grab_pointer(m_c, 0, m_root, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
            auto *r = xcb_grab_pointer_reply(m_c, asked, nullptr);
            held = r && r->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(r);
            return held;
        }, kTestDeadlineMs);
        if (!held)
            return std::nullopt;
        m_sent = {};
        QElapsedTimer holding;
        holding.start();
        while (holding.elapsed() < ms) {
            Drain();
            QThread::msleep(10);
        }
        xcb_ungrab_pointer(m_c, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        Drain();
        return m_sent;
    }
    // Where the pointer is, as the X server has taken its motions so far.
    std::optional<QPoint> PointerAt()
    {
        auto *r = xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, m_root), nullptr);
        const std::optional<QPoint> at = r ? std::optional<QPoint>(QPoint(r->root_x, r->root_y)) : std::nullopt;
        std::free(r);
        return at;
    }
    // Whether a window was withdrawn since this client connected: its client hid it and told the
    // root window so (a synthetic UnmapNotify, as ICCCM has it and Qt does).
    bool Withdrawn(qulonglong window)
    {
        Drain();
        return std::find(m_withdrawn.begin(), m_withdrawn.end(), xcb_window_t(window)) != m_withdrawn.end();
    }
    // From now on, the sizes a window takes (each change the X server tells its client of, the
    // window manager's resizes among them, however short).
    bool Watch(qulonglong window)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        m_watched = xcb_window_t(window);
        return !xcb_request_check(m_c, xcb_change_window_attributes_checked(m_c, m_watched, XCB_CW_EVENT_MASK, &mask));
    }
    // The sizes the watched window was given since the last look, up to now.
    std::vector<QSize> SizesSince()
    {
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));  // all that came before
        Drain();
        return std::exchange(m_sizes, {});
    }
    // The places the window manager told the watched window of since the last look (its own
    // ConfigureNotify, sent on each move and resize it makes), up to now.
    std::vector<QRect> ToldSince()
    {
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        Drain();
        return std::exchange(m_told, {});
    }
    // What was sent to the root window since the last look.
    Sent SentSince()
    {
        Drain();
        return std::exchange(m_sent, Sent{});
    }
    // Asks for a window's top left corner to go here, as a program moves its window.
    void Move(qulonglong window, QPoint to)
    {
        const uint32_t values[] = {uint32_t(to.x()), uint32_t(to.y())};
        xcb_configure_window(m_c, xcb_window_t(window), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(m_c);
    }
    // Whether another client holds the keyboard (a window manager's keyboard move does) or the
    // pointer (a window manager's move; a program's button still down; a window manager that
    // looks at each press before it lets the press through, the pointer frozen meanwhile). Asked
    // without taking it: a grab dated later than the server's time is refused, as held by another
    // client when one holds it and as of an invalid time when none does. (Taking it for a moment
    // to see would make the window manager's own grab fail when it came just then, and its move
    // would not start.)
    bool KeyboardHeldElsewhere()
    {
        return HeldElsewhere([&](xcb_timestamp_t later) {
            return xcb_grab_keyboard_reply(m_c, xcb_grab_keyboard(m_c, 0, m_root, later, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                           nullptr);
        });
    }
    bool PointerHeldElsewhere()
    {
        return HeldElsewhere([&](xcb_timestamp_t later) {
            return xcb_grab_pointer_reply(m_c,
                                          xcb_grab_pointer(m_c, 0, m_root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                           XCB_NONE, later),
                                          nullptr);
        });
    }
    // The windows on the screen, a window manager's menus among them: their number.
    int Shown()
    {
        int n = 0;
        auto *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree)
            return -1;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0, count = xcb_query_tree_children_length(tree); i < count; ++i) {
            auto *a = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
            n += a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
        }
        std::free(tree);
        return n;
    }

private:
    template <typename Grab>
    bool HeldElsewhere(Grab grab)
    {
        const std::optional<xcb_timestamp_t> now = ServerTime();
        if (!now)
            return false;
        auto *r = grab(*now + (1u << 30));
        const bool held = r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (r && r->status == XCB_GRAB_STATUS_SUCCESS) {  // never, as the server keeps to its rules
            xcb_ungrab_pointer(m_c, XCB_CURRENT_TIME);
            xcb_ungrab_keyboard(m_c, XCB_CURRENT_TIME);
        }
        xcb_flush(m_c);
        std::free(r);
        return held;
    }
    // The server's time now: the time of a property change on the test's own window.
    std::optional<xcb_timestamp_t> ServerTime()
    {
        xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_clock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
        xcb_flush(m_c);
        std::optional<xcb_timestamp_t> time;
        Eventually([&] {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                    reinterpret_cast<const xcb_property_notify_event_t *>(e)->window == m_clock)
                    time = reinterpret_cast<const xcb_property_notify_event_t *>(e)->time;
                else
                    Count(e);
                std::free(e);
            }
            return time.has_value() || xcb_connection_has_error(m_c);
        }, kTestDeadlineMs);
        return time;
    }
    void Drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            Count(e);
            std::free(e);
        }
    }
    // What was sent to the root window, counted, and the windows withdrawn.
    void Count(const xcb_generic_event_t *e)
    {
        const bool sent = e->response_type & 0x80;
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(e);
            if (m->type == m_moveResize && m->format == 32)
                ++(m->data.data32[2] == 11 ? m_sent.cancels : m_sent.moves);
        } else if (type == XCB_BUTTON_RELEASE && sent) {
            ++m_sent.releases;
        } else if (type == XCB_UNMAP_NOTIFY && sent) {
            m_withdrawn.push_back(reinterpret_cast<const xcb_unmap_notify_event_t *>(e)->window);
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto *c = reinterpret_cast<const xcb_configure_notify_event_t *>(e);
            if (c->window == m_watched && c->event == m_watched) {
                m_sizes.emplace_back(c->width, c->height);
                if (sent)
                    m_told.emplace_back(c->x, c->y, c->width, c->height);
            }
        }
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_clock = 0;
    xcb_atom_t m_moveResize = XCB_ATOM_NONE;
    bool m_ok = false;
    Sent m_sent;
    std::vector<xcb_window_t> m_withdrawn;
    xcb_window_t m_watched = XCB_NONE;
    std::vector<QSize> m_sizes;
    std::vector<QRect> m_told;
};

class WindowManager : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        QtTestApp();
        scale = GetParam().scale;
        QString error;
        ASSERT_TRUE(x.Start(GetParam(), error)) << error.toStdString();
        // The test's own client watches the root window from before the program starts.
        ASSERT_TRUE(Probe().Ok()) << "no connection to the X server";

        ASSERT_TRUE(SettingsOfTheSimulator()) << "no settings for the program";

        QProcessEnvironment env = x.Environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char *var : {"QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES"})
            env.remove(QLatin1String(var));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        // No help file anywhere: Help gives its box.
        const QString empty = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("empty"));
        ASSERT_TRUE(QDir().mkpath(empty));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), empty);
        program.Process().setWorkingDirectory(empty);
        program.Process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.Process().setStandardOutputFile(QProcess::nullDevice());
        // ZK_TEST_PROGRAM runs the same cases against another build of the program.
        ASSERT_TRUE(program.Start(qEnvironmentVariable("ZK_TEST_PROGRAM", QStringLiteral(ZK_PROGRAM)), {}, env));

        // The main window: the one window of the program of the frame's size at the scale, or at
        // the smaller ratio the program fits it to on a screen too small for it at the scale.
        ASSERT_TRUE(Eventually([&] {
            for (qulonglong id : x.VisibleWindows(program.Pid())) {
                const QSize size = x.Geometry(id).size();
                const double r = double(size.width()) / CMainFrame::kWidth;
                if (r >= 1 && r <= scale && std::abs(CMainFrame::kHeight * r - size.height()) <= 1) {
                    main = id;
                    ratio = r;
                    return true;
                }
            }
            return false;
        })) << "the main window does not show";
        // twm names itself nowhere: it runs once it put the main window into its frame.
        if (!GetParam().ewmh) {
            ASSERT_TRUE(Eventually([&] { return x.Framed(main); })) << "twm does not frame the main window";
        }
        ASSERT_TRUE(FirstTransferOver()) << "the program does not connect to the simulated device, or its transfer popup does not come and go";
    }
    void TearDown() override { program.Stop(); }

    // Connected, and the first transfer over: the device is asked for its status, and the
    // transfer popup came and went. The program shows it at the connection and disables the
    // view until the transfer is over, so a press on the title strip then does nothing, even
    // while a busy program has not yet put the popup on the screen (seen for seconds);
    // it may show only after the status was asked. Qt makes the popup's window when it first
    // shows it and, hiding it, tells the root window (ICCCM's withdrawal), which the test's
    // own client has watched since before the program started: the popup came and went once a
    // window of the program's that is the transfer popup was withdrawn. From here only the
    // test's own actions change the screen.
    bool FirstTransferOver()
    {
        return Eventually([&] {
            if (!StatusAsked())
                return false;
            const auto shown = x.VisibleWindows(program.Pid());
            if (shown.size() != 1 || shown.front() != main)
                return false;
            for (qulonglong id : x.Windows(program.Pid()))
                if (id != main && probe->Withdrawn(id) && x.TransferPopup(id))
                    return true;
            return false;
        });
    }

    // The program's settings: the device's address is loopback, so that the program talks to the
    // simulator and nothing else.
    bool SettingsOfTheSimulator()
    {
        const QString config = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("ZK-470"));
        QFile settings(QDir(config).filePath(QStringLiteral("QX-ZK-470-GV1.00_GB2312.conf")));
        return QDir().mkpath(config) && settings.open(QIODevice::WriteOnly) &&
               settings.write(QStringLiteral("[Network]\nAddress=127.0.0.1\nPort=%1\n").arg(server.Port()).toLatin1()) > 0;
    }

    bool StatusAsked() const
    {
        for (const zksim::Frame &f : device.Requests())
            if (f.cmd == 0xA2 && f.type == OBJ_SYSTEM && f.channel == SYS_STATUS)
                return true;
        return false;
    }
    // A point of the main window, in the screen's pixels.
    QPoint At(QPoint inWindow) const { return x.Geometry(main).topLeft() + (QPointF(inWindow) * ratio).toPoint(); }
    // A window of the program's on the screen that is none of these, nor the transfer popup.
    std::optional<qulonglong> OtherWindow(std::initializer_list<qulonglong> known = {}) const
    {
        for (qulonglong id : x.VisibleWindows(program.Pid()))
            if (id != main && std::find(known.begin(), known.end(), id) == known.end() && !x.TransferPopup(id))
                return id;
        return std::nullopt;
    }
    // A key to this window once it has the focus, as a user types into the window that shows
    // active: one sent before the window manager gave it the focus would go elsewhere.
    bool KeyTo(qulonglong window, const char *key) const
    {
        return Eventually([&] { return x.Focused() == window; }) && x.Key(key);
    }
    // The window the program opens for it, once it shows; null when none does.
    std::optional<qulonglong> Opened(bool done, std::initializer_list<qulonglong> known = {})
    {
        std::optional<qulonglong> opened;
        if (done)
            Eventually([&] { return (opened = OtherWindow(known)).has_value(); });
        return opened;
    }
    // The exit question, by the close button.
    std::optional<qulonglong> OpenExitQuestion() { return Opened(x.Click(At(CloseButtonCentre()))); }
    // An item of the Options menu, by the keys: Help by its mnemonic, the others by their place.
    std::optional<qulonglong> OpenFromOptions(const std::vector<const char *> &keys)
    {
        const std::optional<qulonglong> menu = Opened(x.Click(At(OptionsButton())));
        bool typed = menu.has_value();
        // The menu takes the keys of its window, which keeps the focus.
        for (const char *key : keys)
            typed = typed && KeyTo(main, key);
        return menu ? Opened(typed, {*menu}) : std::nullopt;
    }
    // The box that says the help file is missing.
    std::optional<qulonglong> OpenHelpBox() { return OpenFromOptions({"f"}); }
    // The factory-reset question and the firmware dialog: the third and second items.
    std::optional<qulonglong> OpenFactoryResetQuestion() { return OpenFromOptions({"Down", "Down", "Down", "Return"}); }
    std::optional<qulonglong> OpenFirmwareDialog() { return OpenFromOptions({"Down", "Down", "Return"}); }
    // Escape answers the window on top (Cancel) and it goes: a key reaches the program.
    bool EscapeCloses(qulonglong window)
    {
        return KeyTo(window, "Escape") && Eventually([&] {
                   const std::vector<qulonglong> shown = x.VisibleWindows(program.Pid());
                   return std::find(shown.begin(), shown.end(), window) == shown.end();
               });
    }
    bool EscapeClosesIt()
    {
        const std::optional<qulonglong> shown = OtherWindow();
        return shown && KeyTo(*shown, "Escape") && Eventually([&] { return !OtherWindow(); });
    }
    // The main window's top left corner comes to `to` (its left edge only, with `leftOnly`)
    // while the mouse, button held, goes to `mouse`. A window manager's move follows the
    // pointer's next motion: a hand never holds quite still, and here the mouse stirs by a pixel
    // and comes back until the window is there.
    bool MainFollows(QPoint mouse, QPoint to, QPoint &stands, bool leftOnly = false) const
    {
        if (!x.MouseTo(mouse))
            return false;
        return Eventually([&] {
            stands = x.Geometry(main).topLeft();
            if (leftOnly ? std::abs(stands.x() - to.x()) < scale : (stands - to).manhattanLength() < scale)
                return true;
            x.MouseTo(mouse + QPoint(1, 0));
            x.MouseTo(mouse);
            return false;
        });
    }
    // A window's frame stands centred on the owner's frame, within a pixel of the program's own
    // (scale pixels of the screen's); the owner's frame is read when asked for, after the window
    // manager placed it.
    void ExpectCentredOn(qulonglong shown, const std::function<std::optional<QRect>()> &owner, const std::string &name) const
    {
        QPointF off;
        const bool centred = Eventually([&] {
            const std::optional<QRect> frame = x.Frame(shown), over = owner();
            if (!frame || !over)
                return false;
            off = QRectF(*frame).center() - QRectF(*over).center();
            return std::abs(off.x()) <= scale && std::abs(off.y()) <= scale;
        });
        EXPECT_TRUE(centred) << name << ": the frame's centre is " << off.x() << ", " << off.y() << " off its owner's";
    }
    // Once nobody holds the pointer, after a press: a window manager that looks at each press
    // before it lets it through (to focus or raise the window, as xfwm4 does) keeps the
    // pointer frozen meanwhile, and the X server then hands the release that waited over at the
    // pointer's position when the window manager lets go, to any program. A hand's next move
    // comes after that, and so does the test's.
    bool PointerLetGo() { return Probe().Ok() && Eventually([&] { return !probe->PointerHeldElsewhere(); }); }
    // Once a press at `at` went through to the program: a window manager that looks at each press
    // first (openbox, to focus and raise the window) keeps the pointer frozen until it lets the
    // press through, and the X server takes no motion meanwhile. The mouse stirs by a pixel (a
    // hand never holds quite still, and the program's drag starts further on) and the press went
    // through once the server took that.
    bool PressWentThrough(QPoint at)
    {
        const QPoint stirred = at + QPoint(1, 0);
        return Probe().Ok() && x.MouseTo(stirred) && Eventually([&] { return probe->PointerAt() == stirred; });
    }
    OtherClient &Probe()
    {
        if (!probe)
            probe = std::make_unique<OtherClient>(x.Display());
        return *probe;
    }
    // Where a drag by `by` from `from` leaves the window: there, to the pixel where the window's
    // ratio is a whole number; within a pixel where it is not (a position in the window's own
    // pixels then rounds to the screen's).
    bool MovedBy(QPoint stands, QPoint from, QPoint by) const
    {
        const QPoint off = stands - from - by;
        return ratio == std::round(ratio) ? off.isNull() : std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
    }
    std::function<std::optional<QRect>()> MainFrame() const
    {
        return [this] { return std::optional<QRect>(x.Geometry(main)); };  // frameless
    }

    int scale = 1;
    double ratio = 1;  // the main window's: the scale, or less where the screen is too small for it
    zksim::Device device;
    zksim::TcpServer server{device};
    XSession x;
    Child program;
    qulonglong main = 0;
    std::unique_ptr<OtherClient> probe;
};

// A press and release at once (xdotool's click, a touchpad tap) on an empty part of the title
// strip: the window stays, does not follow the mouse afterwards, and the mouse and the keys still
// reach the program. So after a press that strays 2 pixels, and after a drag released at once,
// before the window manager could take the pointer. A drag with the button held moves the window
// by the drag's distance.
TEST_P(WindowManager, AClickOnTheTitleStripLeavesTheWindowAndADragMovesIt)
{
    const QPoint strip = At(EmptyTitleStripPoint());
    const QPoint quick = QPoint(30, 20) * scale;
    const struct {
        const char *name;
        std::function<bool()> act;
        QPoint moved;
    } rows[] = {
        {"a click", [&] { return x.Click(strip); }, {}},
        {"a press that strays 2 pixels", [&] { return x.QuickDrag(strip, strip + QPoint(2, 0)); }, {}},
        {"a drag released at once", [&] { return x.QuickDrag(strip, strip + quick); }, quick},
    };
    for (const auto &row : rows) {
        const QPoint from = x.Geometry(main).topLeft();
        ASSERT_TRUE(row.act()) << row.name;
        ASSERT_TRUE(PointerLetGo()) << row.name << ": the pointer stays held";
        QPoint stands;
        EXPECT_TRUE(Eventually([&] { return (stands = x.Geometry(main).topLeft()) == from + row.moved; }))
            << row.name << ": the window moved by " << (stands - from).x() << ", " << (stands - from).y();
        ASSERT_TRUE(x.MouseTo(strip + QPoint(160, 120) * scale));
        // The close button's click goes through the window manager after those: a window glued
        // to the mouse would have followed it, and the window manager would keep the click.
        ASSERT_TRUE(OpenExitQuestion()) << row.name << ": the click on the close button did not reach the program";
        EXPECT_EQ(x.Geometry(main).topLeft(), from + row.moved) << row.name;
        EXPECT_TRUE(EscapeClosesIt()) << row.name << ": the key did not reach the program";
    }

    // A drag in steps, the window following each before the next.
    const QPoint start = x.Geometry(main).topLeft();
    const QPoint grip = At(EmptyTitleStripPoint());
    ASSERT_TRUE(x.Press(grip));
    const QPoint steps[] = {{24, 16}, {90, 60}, {150, -40}, {-60, 100}};
    for (const QPoint step : steps) {
        QPoint stands;
        // Positions are whole pixels of the window's own: at scale 2 an odd step rounds.
        EXPECT_TRUE(MainFollows(grip + step, start + step, stands))
            << "the window did not follow the drag to " << step.x() << ", " << step.y() << ": it moved by "
            << (stands - start).x() << ", " << (stands - start).y();
    }
    ASSERT_TRUE(x.Release());
    ASSERT_TRUE(PointerLetGo()) << "the pointer stays held after the drag";
    const QPoint dropped = x.Geometry(main).topLeft();
    EXPECT_LT((dropped - start - steps[3]).manhattanLength(), scale);
    // After the release the mouse moves alone.
    ASSERT_TRUE(x.MouseTo(grip + QPoint(300, 200) * scale));
    ASSERT_TRUE(OpenExitQuestion()) << "the click on the close button did not reach the program";
    EXPECT_EQ(x.Geometry(main).topLeft(), dropped);
    EXPECT_TRUE(EscapeClosesIt());
}

// The exit question (a dialog) and the help box (a message box): transient for the main window,
// so the window manager keeps them with it and gives them no task-bar entry of their own, and
// with their frames centred on it, the first time (before the window manager's frame of a dialog
// is known) and the next.
TEST_P(WindowManager, DialogsAndBoxesBelongToTheMainWindowAndStandCentredOnIt)
{
    const struct {
        const char *name;
        std::function<std::optional<qulonglong>()> open;
    } rows[] = {{"exit question", [this] { return OpenExitQuestion(); }},
                {"help box", [this] { return OpenHelpBox(); }},
                {"factory-reset question", [this] { return OpenFactoryResetQuestion(); }}};
    for (const auto &row : rows) {
        for (const char *showing : {"first", "second"}) {
            const std::optional<qulonglong> shown = row.open();
            ASSERT_TRUE(shown) << row.name << ", " << showing;
            EXPECT_EQ(x.TransientFor(*shown), main) << row.name << ", " << showing;
            ExpectCentredOn(*shown, MainFrame(), std::string(row.name) + ", " + showing);
            EXPECT_TRUE(EscapeClosesIt()) << row.name << ", " << showing;
        }
    }
    // The mixer, last: its keys are its own (Escape does not close it), and the test's end does.
    const std::optional<qulonglong> mixer = Opened(x.Click(At(MixerButton())));
    ASSERT_TRUE(mixer) << "the mixer does not open";
    EXPECT_EQ(x.TransientFor(*mixer), main) << "mixer";
    ExpectCentredOn(*mixer, MainFrame(), "mixer");
}

const Desktop kOpenbox1{"Openbox", {"openbox", "--sm-disable"}, 1, {1600, 1000}};
const Desktop kOpenbox2{"Openbox", {"openbox", "--sm-disable"}, 2, {3200, 2000}};
const Desktop kMetacity1{"Metacity", {"metacity", "--sm-disable", "--no-composite"}, 1, {1920, 1080}};
const Desktop kMetacity2{"Metacity", {"metacity", "--sm-disable", "--no-composite"}, 2, {3840, 2160}};
const Desktop kIcewm1{"Icewm", {"icewm"}, 1, {1600, 1000}, true};
const Desktop kIcewm2{"Icewm", {"icewm"}, 2, {3200, 2000}, true};
// xfwm4 and kwin keep their settings on the session bus.
const Desktop kXfwm1{"Xfwm", {"dbus-run-session", "xfwm4", "--compositor=off"}, 1, {1600, 1000}};
const Desktop kKwin1{"Kwin", {"dbus-run-session", "kwin_x11", "--replace"}, 1, {1600, 1000}};
const Desktop kKwinBare1{"KwinUndecorated", {"dbus-run-session", "kwin_x11", "--replace"}, 1, {1600, 1000}, false, true,
                         "[org.kde.kdecoration2]\nNoPlugin=true\n"};
const Desktop kTwm1{"Twm", {"twm"}, 1, {1600, 1000}, false, false};
const Desktop kTwm2{"Twm", {"twm"}, 2, {3200, 2000}, false, false};
// Screens too small for the window at 2: the program fits it at a smaller ratio (1392 x 808 at
// 1.156 on 1400 x 900), and it nearly fills the screen.
const Desktop kOpenboxFitted2{"OpenboxFitted", {"openbox", "--sm-disable"}, 2, {1400, 900}};
const Desktop kXfwmFitted2{"XfwmFitted", {"dbus-run-session", "xfwm4", "--compositor=off"}, 2, {1400, 900}};
const Desktop kFluxboxFitted2{"FluxboxFitted", {"fluxbox"}, 2, {1400, 900}};

void PrintTo(const Desktop &desktop, std::ostream *os)
{
    *os << desktop.windowManager.value(0, QStringLiteral("no window manager")).toStdString() << " on " << desktop.screen.width() << " x " << desktop.screen.height()
        << " at scale " << desktop.scale;
}

std::string DesktopName(const ::testing::TestParamInfo<Desktop> &info)
{
    return std::string(info.param.name) + "Scale" + std::to_string(info.param.scale);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManager,
                         ::testing::Values(kOpenbox1, kOpenbox2, kMetacity1, kIcewm1, kXfwm1, kKwin1, kKwinBare1), DesktopName);

// Under a window manager that keeps a window a program places inside the screen (metacity), a
// drag into the screen's edges takes the window as far as the window manager lets its user take
// it: partly off the screen at the right, the press point under the pointer, and at the top
// where the window manager stops it. A drag back moves it by exactly that drag's distance from
// where it really stands, and the factory-reset question then stands centred on it. (The window
// manager's own rules, such as its resistance at the screen's edges, apply on the way: the
// window's place is checked where the mouse comes to rest.)
using ScreenEdges = WindowManager;
TEST_P(ScreenEdges, ADragIntoTheEdgeAndBackMovesTheWindowByTheSecondDragsDistance)
{
    const QSize screen = GetParam().screen;
    const QPoint start = x.Geometry(main).topLeft();
    QPoint grip = At(EmptyTitleStripPoint());
    // Right until 100 of the window's pixels are off the screen (its centre, where boxes stand,
    // still well inside), and up to the screen's top: 5-pixel steps with the button held.
    const QPoint first(screen.width() - (CMainFrame::kWidth - 100) * scale - start.x(), -grip.y());
    QPoint stands;
    ASSERT_TRUE(x.Press(grip) && x.MoveThrough(grip, grip + first, 5 * scale));
    EXPECT_TRUE(MainFollows(grip + first, start + first, stands, true))
        << "the drag to the right edge by " << first.x() << " moves the window by " << stands.x() - start.x();
    ASSERT_TRUE(x.Release());
    const QRect edge = x.Geometry(main);
    EXPECT_GT(edge.right(), screen.width() - 1) << "the window stays inside the screen";
    // At the top, where the window manager keeps the window's top edge, not the mouse's place.
    EXPECT_LT(edge.y(), grip.y() - first.y());
    const auto questionCentred = [this](const char *when) {
        const std::optional<qulonglong> question = OpenFactoryResetQuestion();
        ASSERT_TRUE(question) << "the factory-reset question does not open " << when;
        EXPECT_EQ(x.TransientFor(*question), main);
        ExpectCentredOn(*question, MainFrame(), std::string("the factory-reset question ") + when);
        EXPECT_TRUE(EscapeClosesIt());
    };
    questionCentred("after the drag into the edge");

    // Back down and to the left from where the title strip really stands.
    grip = At(EmptyTitleStripPoint());
    const QPoint second = QPoint(-600, 300) * scale;
    ASSERT_TRUE(x.Press(grip) && x.MoveThrough(grip, grip + second, 5 * scale));
    EXPECT_TRUE(MainFollows(grip + second, edge.topLeft() + second, stands))
        << "the drag back by " << second.x() << ", " << second.y() << " moves the window by " << (stands - edge.topLeft()).x()
        << ", " << (stands - edge.topLeft()).y();
    ASSERT_TRUE(x.Release());
    EXPECT_EQ(x.Geometry(main).topLeft(), edge.topLeft() + second);
    questionCentred("after the drag back");
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScreenEdges, ::testing::Values(kMetacity1, kMetacity2), DesktopName);

// Under icewm, whose frames are taller at the top than at the bottom, and kwin with and without
// its decorations (its frames are made after the window shows): the firmware dialog stands
// centred on the main window, its Browse dialog on the firmware dialog's frame, and the box that
// says a typed file is not there on the Browse dialog's frame.
using FramedDialogs = WindowManager;
TEST_P(FramedDialogs, ADialogsDialogsAndBoxesStandCentredOnItsFrame)
{
    const std::optional<qulonglong> firmware = OpenFirmwareDialog();
    ASSERT_TRUE(firmware) << "the firmware dialog does not open";
    ExpectCentredOn(*firmware, MainFrame(), "the firmware dialog");
    // kwin told to draw no decorations frames a dialog with no edges.
    if (GetParam().kwinrc) {
        EXPECT_EQ(x.Frame(*firmware), x.Geometry(*firmware)) << "kwin decorates the firmware dialog";
    }
    const auto frameOf = [this](qulonglong id) { return [this, id] { return x.Frame(id); }; };

    // Its Browse button: 296, 24 (84 x 24) in the dialog.
    const std::optional<qulonglong> browse = Opened(x.Click(x.Geometry(*firmware).topLeft() + QPoint(338, 36) * scale), {*firmware});
    ASSERT_TRUE(browse) << "the Browse dialog does not open";
    EXPECT_EQ(x.TransientFor(*browse), *firmware);
    ExpectCentredOn(*browse, frameOf(*firmware), "the Browse dialog");

    ASSERT_TRUE(Eventually([&] { return x.Focused() == *browse; })) << "the Browse dialog does not take the focus";
    ASSERT_TRUE(x.Type("not-there.bin") && x.Key("Return"));
    const std::optional<qulonglong> box = Opened(true, {*firmware, *browse});
    ASSERT_TRUE(box) << "no box says the file is not there";
    EXPECT_EQ(x.TransientFor(*box), *browse);
    ExpectCentredOn(*box, frameOf(*browse), "the box of the Browse dialog");
    // Escape answers the box and the Browse dialog (the firmware dialog takes no Escape).
    EXPECT_TRUE(EscapeCloses(*box));
    EXPECT_TRUE(EscapeCloses(*browse));
}

INSTANTIATE_TEST_SUITE_P(Desktops, FramedDialogs, ::testing::Values(kIcewm1, kIcewm2, kKwin1, kKwinBare1), DesktopName);

// Every core busy, as long as the test needs it: one thread spinning on each.
class BusyCores {
public:
    BusyCores()
    {
        for (unsigned i = 0, n = std::max(1u, std::thread::hardware_concurrency()); i < n; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Quick drags (a press, a move of 30 x 20 pixels and a release in one go) with every core busy
// move the window by their distance, and none leaves it following the pointer. So do drags that
// pause a moment before the release, as a hand that stops before it lets go: the window manager
// then takes the pointer after the drag's last motion and sees none, and the release goes to it,
// not to the program. And so when the window manager is held up while the button comes up (its
// process stopped from the press until the program handed the move over and, at the release,
// cancelled it): the release then reaches the program before the window manager takes the
// pointer, the program cancels the move right behind its request and places the window at the
// drag's end, and the window stands there by the drag's distance, under every one of them. A window manager that starts the move it reads
// late and keeps it on (xfwm4 waits for a button's release, the window staying put) would take
// the next drag's press and release for its move's end: that drag would move the window by
// nothing, and after the last one the close button's click would not arrive. On a screen too small
// for the window at 2 the program fits it at a smaller ratio and it nearly fills the screen: a
// drag's first step takes it past the screen's edge.
using QuickDrags = WindowManager;
TEST_P(QuickDrags, MoveTheWindowByTheirDistanceOnABusyMachine)
{
    enum class Drag { Quick, Paused, Stalled };
    const auto dragOnce = [&](int i, Drag drag) {
        const char *const kind = drag == Drag::Quick ? "quick" : drag == Drag::Paused ? "paused" : "stalled";
        const QPoint from = x.Geometry(main).topLeft();
        // A stalled drag goes sideways: the pointer stays over the window, where the release
        // reaches the program.
        const QPoint by = QPoint(i % 2 ? -30 : 30, drag == Drag::Stalled ? 0 : i % 2 ? -20 : 20);
        const QPoint strip = At(EmptyTitleStripPoint());
        if (drag == Drag::Stalled) {
            // The window manager goes on once the program handed the move over with the button
            // held and, the button up, cancelled it: both sent to the root window, where the
            // stopped window manager reads them only then.
            const pid_t wm = x.WindowManagerPid();
            Probe().SentSince();
            ASSERT_TRUE(x.Press(strip) && PressWentThrough(strip)) << "the press of " << kind << " drag " << i << " does not go through";
            ::kill(wm, SIGSTOP);
            OtherClient::Sent sent;
            const auto seen = [&](int OtherClient::Sent::*what) {
                return Eventually([&] {
                    const OtherClient::Sent more = probe->SentSince();
                    sent.moves += more.moves;
                    sent.cancels += more.cancels;
                    return sent.*what > 0;
                });
            };
            const bool handedOver = x.MouseTo(strip + by) && seen(&OtherClient::Sent::moves);
            const bool released = x.Release();
            const bool cancelled = handedOver && released && seen(&OtherClient::Sent::cancels);
            ::kill(wm, SIGCONT);
            ASSERT_TRUE(handedOver) << "the program does not hand " << kind << " drag " << i << " over";
            ASSERT_TRUE(cancelled) << "the program does not cancel " << kind << " drag " << i << " at the release";
        } else if (drag == Drag::Paused) {
            ASSERT_TRUE(x.HandDrag(strip, by));
        } else {
            ASSERT_TRUE(x.QuickDrag(strip, strip + by));
        }
        ASSERT_TRUE(PointerLetGo()) << "the pointer stays held after " << kind << " drag " << i;
        // The drag moves the window by its distance, the window manager held up across it or not.
        QPoint stands;
        EXPECT_TRUE(Eventually([&] { return MovedBy(stands = x.Geometry(main).topLeft(), from, by); }))
            << kind << " drag " << i << " by " << by.x() << ", " << by.y() << " moved the window by " << (stands - from).x() << ", "
            << (stands - from).y();
        // The pointer goes on alone: a window glued to it would follow.
        ASSERT_TRUE(x.MouseTo(strip + by + QPoint(57, 41)));
        QElapsedTimer still;
        still.start();
        while (still.elapsed() < 400) {
            EXPECT_EQ(x.Geometry(main).topLeft(), stands) << "the window follows the pointer after " << kind << " drag " << i;
            if (x.Geometry(main).topLeft() != stands)
                break;
        }
    };
    {
        BusyCores busy;
        for (int i = 0; i < 10; ++i)
            dragOnce(i, Drag::Quick);
    }
    for (int i = 0; i < 4; ++i)
        dragOnce(i, Drag::Paused);
    for (int i = 0; i < 4; ++i)
        dragOnce(i, Drag::Stalled);
    // The close button's click reaches the program: no window manager kept the pointer.
    ASSERT_TRUE(OpenExitQuestion()) << "the click on the close button did not reach the program";
    EXPECT_TRUE(EscapeClosesIt());
}

INSTANTIATE_TEST_SUITE_P(Desktops, QuickDrags,
                         ::testing::Values(kOpenbox2, kOpenboxFitted2, kXfwm1, kXfwmFitted2, kIcewm2, kMetacity1, kKwin1, kFluxboxFitted2), DesktopName);

// After a title drag the window is the user's, the window manager's and other programs' again:
// what they do right after it (within the tenth of a second) stands, and the program sends the
// window manager nothing more. Each row first drags the window as a hand does, quickly (the
// window manager may take the pointer only after the release), by its distance.
using AfterADrag = WindowManager;
TEST_P(AfterADrag, WhatOthersDoWithTheWindowStands)
{
    const QString wm = QString::fromLatin1(GetParam().name);
    OtherClient other(x.Display());
    ASSERT_TRUE(other.Ok()) << "no connection to the X server";
    const QPoint by = QPoint(30, 20) * scale;
    // What happens after the drag, and where the window must stand then (the drag's end where
    // nothing moves it); nothing when it cannot be done.
    const struct {
        const char *name;
        bool applies;
        std::function<std::optional<QPoint>(QPoint dropped)> act;
    } rows[] = {
        {"another program moves the window", true,
         [&](QPoint) -> std::optional<QPoint> {
             const QPoint to = QPoint(50, 60) * scale;
             return x.Xdotool({"windowmove", QString::number(main), QString::number(to.x()), QString::number(to.y())})
                        ? std::optional<QPoint>(to)
                        : std::nullopt;
         }},
        {"another client holds the pointer for 4 s, then moves the window", true,
         [&](QPoint) -> std::optional<QPoint> {
             const std::optional<OtherClient::Sent> sent = other.HoldPointer(4000);
             if (!sent)
                 return std::nullopt;
             // At most the cancel of the drag's own release, if the program read it that late.
             EXPECT_LE(sent->cancels, 1) << "cancels sent while another client held the pointer";
             EXPECT_EQ(sent->moves, 0) << "moves asked of the window manager while another client held the pointer";
             EXPECT_EQ(sent->releases, 0) << "button releases sent to the root window while another client held the pointer";
             const QPoint to = QPoint(80, 90) * scale;
             other.Move(main, to);
             return to;
         }},
        {"the window manager's keyboard move (Alt+F7, Right x10, Return)", wm == "Metacity" || wm == "Xfwm",
         [&](QPoint dropped) -> std::optional<QPoint> {
             // Alt+F7 to the window once it is the active one (the window manager moves the one
             // with the focus), the arrows once the window manager's move holds the keyboard.
             if (!KeyTo(main, "alt+F7") || !Eventually([&] { return other.KeyboardHeldElsewhere(); }, kTestDeadlineMs))
                 return std::nullopt;
             QStringList keys{"key", "--delay", "100"};
             for (int i = 0; i < 10; ++i)
                 keys << "Right";
             keys << "Return";
             if (!x.Xdotool(keys))
                 return std::nullopt;
             // Ten steps to the right, of the window manager's size, once the window is still.
             QPoint stands = x.Geometry(main).topLeft();
             QElapsedTimer still;
             still.start();
             const bool moved = Eventually([&] {
                 const QPoint now = x.Geometry(main).topLeft();
                 if (now != stands)
                     still.start();
                 stands = now;
                 return still.elapsed() >= 500 && stands.x() >= dropped.x() + 10;
             }, kTestDeadlineMs);
             EXPECT_TRUE(moved) << "the keyboard move took the window by " << (stands - dropped).x() << ", " << (stands - dropped).y();
             return stands;
         }},
        {"openbox's menu on the desktop", wm == "Openbox",
         [&](QPoint dropped) -> std::optional<QPoint> {
             const int before = other.Shown();
             const QPoint desktop = QPoint(40, GetParam().screen.height() - 40 * scale);
             if (!x.Xdotool({"mousemove", QString::number(desktop.x()), QString::number(desktop.y()), "click", "3"}))
                 return std::nullopt;
             EXPECT_TRUE(Eventually([&] { return other.Shown() > before; }, kTestDeadlineMs)) << "the menu does not open";
             QThread::msleep(2500);
             EXPECT_GT(other.Shown(), before) << "the menu closed by itself";
             EXPECT_TRUE(x.Key("Escape"));
             EXPECT_TRUE(Eventually([&] { return other.Shown() == before; }, kTestDeadlineMs)) << "the menu stays after Escape";
             return dropped;
         }},
    };
    for (const auto &row : rows) {
        if (!row.applies)
            continue;
        SCOPED_TRACE(row.name);
        const QPoint from = x.Geometry(main).topLeft();
        ASSERT_TRUE(x.HandDrag(At(EmptyTitleStripPoint()), by));
        QPoint stands;
        EXPECT_TRUE(Eventually([&] { return (stands = x.Geometry(main).topLeft()) == from + by; }))
            << "the drag by " << by.x() << ", " << by.y() << " moved the window by " << (stands - from).x() << ", " << (stands - from).y();
        QThread::msleep(100);
        const std::optional<QPoint> to = row.act(stands);
        ASSERT_TRUE(to) << "could not be done";
        EXPECT_TRUE(Eventually([&] { return (stands = x.Geometry(main).topLeft()) == *to; }, kTestDeadlineMs))
            << "the window stands at " << stands.x() << ", " << stands.y() << ", not " << to->x() << ", " << to->y();
        // And stays there: nothing puts it back.
        QElapsedTimer still;
        still.start();
        while (still.elapsed() < 3000 && (stands = x.Geometry(main).topLeft()) == *to)
            QThread::msleep(20);
        EXPECT_EQ(stands, *to) << "the window was moved again " << still.elapsed() << " ms later, to " << stands.x() << ", "
                               << stands.y();
    }
    // The close button's click reaches the program: nobody kept the pointer.
    ASSERT_TRUE(OpenExitQuestion()) << "the click on the close button did not reach the program";
    EXPECT_TRUE(EscapeClosesIt());
}

INSTANTIATE_TEST_SUITE_P(Desktops, AfterADrag, ::testing::Values(kOpenbox1, kMetacity1, kXfwm1, kIcewm1), DesktopName);

// A drag in steps leaves the press point under the pointer, to the pixel: under twm, whose frame
// has an X border of 2 pixels, and after the window manager was killed (it leaves its
// _NET_SUPPORTED, naming _NET_WM_MOVERESIZE, on the root window), with none and then with twm;
// also where another program left the window on an odd pixel of the X server's at the scale 2.
using ExactDrags = WindowManager;
TEST_P(ExactDrags, KeepThePressPointUnderThePointer)
{
    const auto drags = [&](const char *under) {
        const QPoint odd = x.Geometry(main).topLeft() + QPoint(1, 1);
        ASSERT_TRUE(x.Xdotool({"windowmove", QString::number(main), QString::number(odd.x()), QString::number(odd.y())}));
        ASSERT_TRUE(Eventually([&] { return x.Geometry(main).topLeft() != odd - QPoint(1, 1); })) << under << ": the window does not move";
        const QPoint steps[] = {{300, 0}, {-150, 0}, {40, 120}};
        for (const QPoint step : steps) {
            const QPoint by = step * scale;
            const QPoint from = x.Geometry(main).topLeft();
            const QPoint grip = At(EmptyTitleStripPoint());
            ASSERT_TRUE(x.Press(grip) && x.MoveThrough(grip, grip + by, 10 * scale) && x.Release());
            QPoint stands;
            EXPECT_TRUE(Eventually([&] { return (stands = x.Geometry(main).topLeft()) == from + by; }))
                << under << ": the drag by " << by.x() << ", " << by.y() << " moved the window by " << (stands - from).x() << ", "
                << (stands - from).y();
        }
    };
    // A window manager's own move has rules of its own (icewm and xfwm4 snap a window to what
    // it comes near): only twm, which leaves the move to the program, is held to the pixel.
    if (!GetParam().ewmh) {
        drags("twm");
        return;
    }
    x.KillWindowManager();
    ASSERT_TRUE(Eventually([&] { return !x.Framed(main); })) << "the killed window manager's frame stays";
    drags("no window manager, after one was killed");
    ASSERT_TRUE(x.StartAnotherWindowManager({"twm"}));
    ASSERT_TRUE(Eventually([&] { return x.Framed(main); })) << "twm does not frame the main window";
    drags("twm, after a window manager was killed");
}

INSTANTIATE_TEST_SUITE_P(Desktops, ExactDrags, ::testing::Values(kTwm1, kTwm2, kIcewm1, kMetacity1, kXfwm1), DesktopName);

// Two monitors of one X screen, side by side or one above the other (xrandr's monitors), each at
// the user's own scale (QT_SCREEN_SCALE_FACTORS), under a window manager or none. The user drags
// the window by its title strip, in steps with the button held, onto the other monitor and back,
// and to where it stands across the two: while the button is held a window manager's move keeps
// the window at the size it was pressed at (however its centre crosses the monitors), and the
// view's own drag (no window manager) keeps the press point under the pointer; at the drop it
// takes the fitted size of the monitor that holds the centre of the window as pressed, its press
// point under the pointer, once, and stands wholly on that monitor's available area, the press
// point as near the pointer as that allows. Then nothing more for ten seconds: no size or place
// change; another program's move stands, and ten drags there and back on a busy machine end where
// the first ones did. Another program's move that leaves the window across the two monitors
// settles at once, and its next move is obeyed.
class TwoMonitors : public WindowManager {
protected:
    void SetUp() override
    {
        QtTestApp();
        const Desktop &desktop = GetParam();
        QString error;
        ASSERT_TRUE(x.Start(desktop, error)) << error.toStdString();
        ASSERT_TRUE(Probe().Ok()) << "no connection to the X server";
        for (const QString &f : QString::fromLatin1(desktop.screenFactors).split(QLatin1Char(';')))
            factors.push_back(f.toDouble());
        ASSERT_EQ(factors.size(), desktop.monitors.size());

        ASSERT_TRUE(SettingsOfTheSimulator()) << "no settings for the program";
        QProcessEnvironment env = x.Environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char *var : {"QT_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI",
                                "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES"})
            env.remove(QLatin1String(var));
        env.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QString::fromLatin1(desktop.screenFactors));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        program.Process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.Process().setStandardOutputFile(QProcess::nullDevice());
        ASSERT_TRUE(program.Start(qEnvironmentVariable("ZK_TEST_PROGRAM", QStringLiteral(ZK_PROGRAM)), {}, env));

        // The main window opens on the first monitor at its fitted size; the program connects to
        // the simulated device, and its transfer popup comes and goes (see WindowManager).
        ASSERT_TRUE(Eventually([&] {
            for (qulonglong id : x.VisibleWindows(program.Pid()))
                if (Near(x.Geometry(id).size(), Fitted(0), 1)) {
                    main = id;
                    return true;
                }
            return false;
        })) << "the main window does not show at " << Fitted(0).width() << "x" << Fitted(0).height();
        ASSERT_TRUE(FirstTransferOver()) << "the program does not connect to the simulated device, or its transfer popup does not come and go";
        ASSERT_TRUE(probe->Watch(main)) << "the main window's sizes cannot be watched";
    }

    static bool Near(QSize a, QSize b, int by) { return std::abs(a.width() - b.width()) <= by && std::abs(a.height() - b.height()) <= by; }
    static bool Near(QPoint a, QPoint b, int by) { return std::abs(a.x() - b.x()) <= by && std::abs(a.y() - b.y()) <= by; }
    static std::string Text(const QRect &r)
    {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," + std::to_string(r.y());
    }

    // The monitor whose pixels hold a rectangle's centre, as Qt gives a window its screen; -1 for none.
    int MonitorOf(const QRect &r) const
    {
        const auto &monitors = GetParam().monitors;
        for (std::size_t i = 0; i < monitors.size(); ++i)
            if (monitors[i].contains(r.center()))
                return int(i);
        return -1;
    }
    // A monitor's available area as Qt gives it: on an X screen of several monitors Qt does not
    // take the window manager's work area (_NET_WORKAREA, one rectangle for them all), so the
    // whole monitor.
    QRect Available(int monitor) const { return GetParam().monitors[std::size_t(monitor)]; }
    // The window's size on a monitor: at the largest ratio at or below the user's that fits it.
    QSize Fitted(int monitor) const
    {
        const QSize window(CMainFrame::kWidth, CMainFrame::kHeight);
        const double ratio = CScreenFit::FittingRatio(window, Available(monitor).size(), factors[std::size_t(monitor)]);
        return (QSizeF(window) * ratio).toSize();
    }
    // Where a window at `before` that takes a monitor's fitted size must stand: wholly on the
    // monitor's available area, the point at `anchor` (the press point under the pointer after a
    // drag, else its top left corner) as near its place as that allows.
    QRect Expected(int monitor, const QRect &before, QPoint anchor) const
    {
        return monitor < 0 ? QRect() : Allowed(CScreenFit::Resized(before, Fitted(monitor), anchor, Available(monitor)));
    }
    // Where the window manager lets a window asked for at `r` stand: where it knows the first
    // monitor alone (see Desktop), no further right than keeps `keptOnFirst` pixels of it there,
    // and below the top of its work area (its panel's room on that monitor).
    QRect Allowed(QRect r) const
    {
        const Desktop &desktop = GetParam();
        if (desktop.keptOnFirst == 0)
            return r;
        const QRect first = desktop.monitors.front();
        r.moveLeft(std::min(r.left(), first.right() + 1 - desktop.keptOnFirst));
        const QStringList work = x.Run({"xprop", "-root", "_NET_WORKAREA"}).section(QLatin1Char('='), 1).split(QLatin1Char(','));
        if (work.size() >= 4)
            r.moveTop(std::max(r.top(), work[1].trimmed().toInt()));
        return r;
    }
    static std::string Text(const std::vector<QSize> &sizes)
    {
        // Each size once, in the order taken.
        std::string text;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            if (i == 0 || sizes[i] != sizes[i - 1])
                text += (text.empty() ? "" : ", ") + std::to_string(sizes[i].width()) + "x" + std::to_string(sizes[i].height());
        return text;
    }
    // The window stays as it stands for `ms` (three seconds, or the ten after a drop): no place
    // change, and no size change, not even one undone at once.
    void ExpectStays(const QRect &settled, const std::string &what, int ms = 3000)
    {
        probe->SizesSince();
        QRect stands = settled;
        QElapsedTimer still;
        still.start();
        while (still.elapsed() < ms && (stands = x.Geometry(main)) == settled)
            QThread::msleep(50);
        EXPECT_EQ(stands, settled) << what << ": the window changed " << still.elapsed() << " ms later, to " << Text(stands);
        const std::vector<QSize> sizes = probe->SizesSince();
        int changes = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            changes += sizes[i] != (i ? sizes[i - 1] : settled.size());
        EXPECT_EQ(changes, 0) << what << ": in the " << ms / 1000 << " s after it settled at " << Text(settled)
                              << " the window was resized " << changes << " times: " << Text(sizes);
    }
    // The window comes to stand as expected (to a pixel or two, the ratio's rounding) and stays.
    void ExpectSettlesAt(const QRect &expected, const std::string &what)
    {
        QRect stands;
        const auto at = [&] {
            stands = x.Geometry(main);
            return Near(stands.size(), expected.size(), 1) && Near(stands.topLeft(), expected.topLeft(), 3);
        };
        EXPECT_TRUE(Eventually(at)) << what << ": the window stands " << Text(stands) << ", not " << Text(expected);
        ExpectStays(stands, what);
    }

    struct Drop {
        QRect pressed;   // the window as pressed, moved by the drag: the press point under the pointer
        QPoint pointer;  // where the button came up
        QPointF grip;    // the press point in the window's own pixels
        // Seen while the button was held, once the window was still (where the drag held it):
        std::optional<QRect> held;  // the window
        std::vector<QSize> sizes;   // the sizes it took from the press on
    };
    // The press point of a window that stands at `r`, at the ratio of its size there.
    static QPoint PressPoint(const QRect &r, QPointF grip) { return r.topLeft() + (grip * r.width() / CMainFrame::kWidth).toPoint(); }
    // The user's drag of the title strip through `path` (offsets from the press point, the last
    // one the drop): pressed, moved in steps, held until the window is still (a window manager's
    // move follows the pointer's motions: the mouse stirs a pixel), and released.
    std::optional<Drop> DragThrough(const std::vector<QPoint> &path, int step = 20)
    {
        const QRect from = x.Geometry(main);
        const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
        const QPoint grip = from.topLeft() + (QPointF(EmptyTitleStripPoint()) * ratio).toPoint();
        const QPoint to = grip + path.back();
        // With no window manager the drag is the program's own; with one, its move holds the
        // pointer until the release.
        const bool managed = !GetParam().windowManager.isEmpty();
        Drop drop{from.translated(path.back()), to, QPointF(grip - from.topLeft()) / ratio, std::nullopt, {}};
        probe->SizesSince();
        if (!x.Press(grip))
            return std::nullopt;
        QPoint at = grip;
        for (const QPoint &by : path) {
            if (!x.MoveThrough(at, grip + by, step))
                return std::nullopt;
            at = grip + by;
        }
        // The view's own drag puts the press point under the pointer at each motion it takes: on a
        // busy machine it may take a second or more to come to the last.
        if (!managed) {
            Eventually([&] {
                x.MouseTo(to + QPoint(1, 0));
                x.MouseTo(to);
                return Near(PressPoint(x.Geometry(main), drop.grip), to, 3);
            });
        }
        QRect held = x.Geometry(main);
        QElapsedTimer still;
        still.start();
        Eventually([&] {
            x.MouseTo(to + QPoint(1, 0));
            x.MouseTo(to);
            if (const QRect now = x.Geometry(main); now != held) {
                held = now;
                still.start();
            }
            return still.elapsed() >= 1000;
        });
        drop.held = held;
        drop.sizes = probe->SizesSince();
        if (!x.Release() || (managed && !PointerLetGo()))
            return std::nullopt;
        return drop;
    }
    std::optional<Drop> DragBy(QPoint by, int step = 20) { return DragThrough({by}, step); }
    // The drop settles: the window at the fitted size of a monitor (`monitor`, where given), wholly
    // on its available area, the press point under the pointer as near as that allows; and it
    // stays so for `stays` ms. While the button was held a window manager's move kept the window's
    // size, and the view's own drag the press point under the pointer, the window at the fitted
    // size of the monitor that held its centre. The window as it stands then.
    QRect ExpectDropped(const Drop &drop, int monitor, const std::string &what, int stays = 10000)
    {
        if (drop.held && GetParam().windowManager.isEmpty()) {
            const QPoint press = PressPoint(*drop.held, drop.grip);
            EXPECT_TRUE(Near(press, drop.pointer, 3)) << what << ": held at " << Text(*drop.held) << ", the press point at " << press.x()
                                                      << "," << press.y() << ", the pointer at " << drop.pointer.x() << ","
                                                      << drop.pointer.y();
            // At the size of the monitor that holds the centre of the window as pressed, its press
            // point under the pointer (so that the monitor does not flip as the size changes where
            // monitors meet); where none does, at its size.
            const int on = MonitorOf(drop.pressed);
            EXPECT_TRUE(on < 0 || Near(drop.held->size(), Fitted(on), 1))
                << what << ": held at " << Text(*drop.held) << ", the window as pressed on M" << on + 1 << ", not at that monitor's fitted size";
        } else if (drop.held) {
            std::vector<QSize> others = drop.sizes;
            others.erase(std::remove(others.begin(), others.end(), drop.pressed.size()), others.end());
            EXPECT_TRUE(others.empty()) << what << ": pressed at " << Text(drop.pressed) << ", the window was resized while the button was held: "
                                        << Text(drop.sizes);
        }
        QRect stands, expected;
        const bool settled = Eventually([&] {
            stands = x.Geometry(main);
            const int on = MonitorOf(stands);
            expected = Expected(monitor < 0 ? on : monitor, drop.pressed, drop.pointer);
            return on >= 0 && (monitor < 0 || on == monitor) && Near(stands.size(), expected.size(), 1) &&
                   Near(stands.topLeft(), expected.topLeft(), 3);
        });
        EXPECT_TRUE(settled) << what << ": the window stands " << Text(stands) << ", not " << Text(expected) << " (held "
                             << (drop.held ? Text(*drop.held) : std::string("unseen")) << ", dropped at " << drop.pointer.x() << ","
                             << drop.pointer.y() << ")";
        ExpectStays(stands, what, stays);
        return x.Geometry(main);
    }
    // A drag that brings the window's centre to `centre`.
    std::optional<Drop> DragCentreTo(QPoint centre, int step = 20) { return DragBy(centre - x.Geometry(main).center(), step); }
    // Drags the window onto `monitor`, its centre where the monitor's centre is, and checks the drop.
    QRect DragOnto(int monitor, const std::string &what, int step = 20, int stays = 10000)
    {
        const std::optional<Drop> drop = DragCentreTo(GetParam().monitors[std::size_t(monitor)].center(), step);
        EXPECT_TRUE(drop) << what << ": the drag could not be made";
        return drop ? ExpectDropped(*drop, monitor, what, stays) : QRect();
    }

    std::vector<double> factors;
};

TEST_P(TwoMonitors, ADraggedWindowTakesTheFittedSizeOfTheMonitorItIsDroppedOnAndStandsWhollyOnIt)
{
    const auto &monitors = GetParam().monitors;
    // (To a pixel: kwin keeps a window's size to the size increment Qt states, 2 pixels at 1.5,
    // which also changes the size of a window another program moved a second after it settled.)
    const QRect onM2 = DragOnto(1, "onto M2");
    EXPECT_TRUE(Near(onM2.size(), Fitted(1), 1)) << Text(onM2);
    // Another program's move on that monitor stands.
    const QRect area = Available(1);
    const QPoint moved = area.topLeft() + QPoint(std::min(40, area.width() - onM2.width()), std::min(30, area.height() - onM2.height()));
    ASSERT_TRUE(x.Xdotool({"windowmove", QString::number(main), QString::number(moved.x()), QString::number(moved.y())}));
    ExpectSettlesAt(Allowed(QRect(moved, onM2.size())), "moved by another program on M2");
    const QRect onM1 = DragOnto(0, "back onto M1");
    EXPECT_TRUE(Near(onM1.size(), Fitted(0), 1)) << Text(onM1);

    // Dropped across the two, its centre 60 pixels onto M2: wholly on M2 at its size there, judged
    // by the window as pressed with its press point under the pointer; and no size change after.
    const bool sideBySide = monitors[1].x() > monitors[0].x();
    const QPoint boundary = sideBySide ? QPoint(monitors[1].x() + 60, onM1.center().y()) : QPoint(onM1.center().x(), monitors[1].y() + 60);
    if (const std::optional<Drop> drop = DragCentreTo(boundary)) {
        EXPECT_EQ(MonitorOf(drop->pressed), 1);
        ExpectDropped(*drop, 1, "dropped across the two monitors");
    } else {
        ADD_FAILURE() << "the drag across could not be made";
    }

    // Ten drags there and back with every core busy: each ends where the first ones did.
    const QRect first1 = DragOnto(0, "back onto M1, before the ten");
    BusyCores busy;
    for (int i = 0; i < 10; ++i) {
        const std::string round = "round " + std::to_string(i + 1);
        const QRect there = DragOnto(1, round + ", onto M2", 40, 3000);
        const QRect back = DragOnto(0, round + ", back onto M1", 40, 3000);
        EXPECT_TRUE(Near(there.size(), Fitted(1), 1)) << round << ": " << Text(there);
        EXPECT_EQ(back.size(), first1.size()) << round << ": the window grew or shrank";
        EXPECT_TRUE(Near(back.topLeft(), first1.topLeft(), 3)) << round << ": the window drifted to " << Text(back) << " from " << Text(first1);
        if (HasFailure())
            break;
    }
}

TEST_P(TwoMonitors, AnotherProgramsMoveAcrossTheMonitorsSettlesAtOnceAndItsNextMoveIsObeyed)
{
    const auto &monitors = GetParam().monitors;
    const bool sideBySide = monitors[1].x() > monitors[0].x();
    const QRect start = x.Geometry(main);
    // Its centre just onto M2 at M1's size; M2's size there would bring it back onto M1 (or
    // further onto M2): places on both sides of that.
    for (const int past : {30, 150}) {
        SCOPED_TRACE("the centre " + std::to_string(past) + " pixels onto M2");
        const QRect m1 = x.Geometry(main);
        // Inside the screen, where no window manager keeps it from going.
        const QSize screen = GetParam().screen;
        const QPoint to = sideBySide ? QPoint(monitors[1].x() + past - m1.width() / 2, std::min(100, screen.height() - m1.height()))
                                     : QPoint(std::min(100, screen.width() - m1.width()), monitors[1].y() + past - m1.height() / 2);
        probe->ToldSince();
        const bool failedBefore = HasFailure();
        ASSERT_TRUE(x.Xdotool({"windowmove", "--sync", QString::number(main), QString::number(to.x()), QString::number(to.y())}));
        const QRect moved(to, m1.size());
        ExpectSettlesAt(Expected(MonitorOf(moved), moved, moved.topLeft()), "moved across the monitors");
        if (!failedBefore && HasFailure()) {
            // Where the window went meanwhile, as the window manager said.
            std::string told;
            for (const QRect &r : probe->ToldSince())
                told += (told.empty() ? "" : "; ") + Text(r);
            ADD_FAILURE() << "the places the window manager told the window of since the move: " << told;
        }
        // Its size changed once: it stays for another two seconds (the check above held it for three).
        const QRect settled = x.Geometry(main);
        QThread::msleep(2000);
        EXPECT_EQ(x.Geometry(main), settled);
        // The next move, back onto M1, is obeyed: its top left corner where asked, moved up or
        // left only as far as its size on M1 needs.
        const QPoint back = monitors[0].topLeft() + QPoint(std::min(100, screen.width() - settled.width()), std::min(100, screen.height() - settled.height()));
        ASSERT_TRUE(x.Xdotool({"windowmove", QString::number(main), QString::number(back.x()), QString::number(back.y())}));
        ExpectSettlesAt(Expected(0, QRect(back, settled.size()), back), "moved back onto M1");
        EXPECT_EQ(x.Geometry(main).size(), start.size());
    }
}

// Monitors of 1920 x 1080 side by side and one above the other.
const std::vector<QRect> kSideBySide{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
const std::vector<QRect> kStacked{{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}};
const Desktop kOpenboxSideBySide{"OpenboxSideBySide1and2", {"openbox", "--sm-disable"}, 1, {3840, 1080}, false, true, nullptr, kSideBySide, "1;2"};
const Desktop kMetacityStacked{"MetacityStacked2and1", {"metacity", "--sm-disable", "--no-composite"}, 1, {1920, 2160}, false, true, nullptr, kStacked, "2;1"};
const Desktop kKwinStacked{"KwinStacked1and2", {"dbus-run-session", "kwin_x11", "--replace"}, 1, {1920, 2160}, false, true, nullptr, kStacked, "1;2"};
const Desktop kIcewmSideBySide{"IcewmSideBySide2and1", {"icewm"}, 1, {3840, 1080}, true, true, nullptr, kSideBySide, "2;1"};
// xfwm4 with its panel along the first monitor's top (xfce4-panel's own first set-up).
const Desktop kXfwmSideBySide{"XfwmWithPanelSideBySide1and1point5",
                              {"dbus-run-session", "sh", "-c", "xfce4-panel & exec xfwm4 --compositor=off"},
                              1, {3840, 1080}, true, true, nullptr, kSideBySide, "1;1.5", 29};
const Desktop kNoneSideBySide{"NoneSideBySide1point5and1", {}, 1, {3840, 1080}, false, false, nullptr, kSideBySide, "1.5;1"};
const Desktop kNoneStacked{"NoneStacked2and1", {}, 1, {1920, 2160}, false, false, nullptr, kStacked, "2;1"};

std::string MonitorsName(const ::testing::TestParamInfo<Desktop> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Desktops, TwoMonitors,
                         ::testing::Values(kOpenboxSideBySide, kMetacityStacked, kKwinStacked, kIcewmSideBySide,
                                           kXfwmSideBySide, kNoneSideBySide, kNoneStacked),
                         MonitorsName);

// A drag onto the other monitor's centre and back, the button held all the while, dropped on the
// monitor it was pressed on, a little beside where it was pressed (the window still wholly on that
// monitor): the window ends there at that monitor's fitted size, the press point under the
// pointer, each time.
using ThereAndBack = TwoMonitors;
TEST_P(ThereAndBack, ADragThatComesBackEndsAtTheSizeOfTheMonitorItWasPressedOn)
{
    const QRect start = x.Geometry(main);
    const QPoint there = GetParam().monitors[1].center() - start.center();
    for (int i = 0; i < 4; ++i) {
        const std::string round = "round " + std::to_string(i + 1);
        const QPoint back = QPoint(i % 2 ? -20 : 20, 0);
        const std::optional<Drop> drop = DragThrough({there, back});
        ASSERT_TRUE(drop) << round << ": the drag could not be made";
        ExpectDropped(*drop, 0, round, i == 3 ? 10000 : 3000);
        if (HasFailure())
            break;
    }
}

const Desktop kMetacitySideBySide{"MetacitySideBySide2and1", {"metacity", "--sm-disable", "--no-composite"}, 1, {3840, 1080}, false, true, nullptr, kSideBySide, "2;1"};
INSTANTIATE_TEST_SUITE_P(Desktops, ThereAndBack, ::testing::Values(kMetacitySideBySide, kNoneSideBySide), MonitorsName);

// A quick hand: the press, one step of 10 pixels and a jump onto the other monitor, released at
// once. The window ends at that monitor's fitted size, wholly on it, the press point under the
// pointer.
using QuickHand = TwoMonitors;
TEST_P(QuickHand, AJumpOntoTheOtherMonitorReleasedAtOnceEndsWithThePressPointUnderThePointer)
{
    const QRect from = x.Geometry(main);
    const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
    const QPoint grip = from.topLeft() + (QPointF(EmptyTitleStripPoint()) * ratio).toPoint();
    const QPoint jump(1700, 200);
    const auto text = [](QPoint p) { return QString::number(p.x()) + QLatin1Char(' ') + QString::number(p.y()); };
    ASSERT_TRUE(x.Xdotool(QStringLiteral("mousemove %1 mousedown 1 mousemove %2 mousemove %3 mouseup 1")
                              .arg(text(grip), text(grip + QPoint(10, 0)), text(grip + jump))
                              .split(QLatin1Char(' '))));
    ASSERT_TRUE(PointerLetGo()) << "the pointer stays held";
    ExpectDropped(Drop{from.translated(jump), grip + jump, QPointF(grip - from.topLeft()) / ratio, std::nullopt, {}}, 1, "the jump");
}

const Desktop kOpenboxSideBySide15{"OpenboxSideBySide1point5and1", {"openbox", "--sm-disable"}, 1, {3840, 1080}, false, true, nullptr, kSideBySide, "1.5;1"};
INSTANTIATE_TEST_SUITE_P(Desktops, QuickHand, ::testing::Values(kNoneSideBySide, kOpenboxSideBySide15), MonitorsName);

// The user holds a mouse button on the desktop, away from the window, while another program
// moves the window onto the other monitor: the window takes that monitor's fitted size at once,
// the button still held, its top left corner where it was put, moved the least that keeps it
// wholly on the monitor; and it stays so after the release.
using ButtonHeldElsewhere = TwoMonitors;
TEST_P(ButtonHeldElsewhere, AnotherProgramsMoveOntoTheOtherMonitorSettlesWhileTheButtonIsHeld)
{
    const QRect m2 = GetParam().monitors[1];
    const QRect from = x.Geometry(main);
    const QPoint to = m2.topLeft() + QPoint(80, 100);
    // The monitor's bottom right corner: neither where the window stands nor where it goes.
    const QPoint desktop = m2.bottomRight() - QPoint(20, 20);
    ASSERT_FALSE(from.contains(desktop) || QRect(to, Fitted(1)).contains(desktop));
    ASSERT_TRUE(x.Press(desktop) && PressWentThrough(desktop)) << "the press on the desktop does not go through";
    ASSERT_TRUE(x.Xdotool({"windowmove", QString::number(main), QString::number(to.x()), QString::number(to.y())}));
    const QRect expected = Expected(1, QRect(to, from.size()), to);
    QRect stands;
    EXPECT_TRUE(Eventually([&] {
        stands = x.Geometry(main);
        return Near(stands.size(), expected.size(), 1) && Near(stands.topLeft(), expected.topLeft(), 3);
    })) << "with the button held on the desktop the window stands " << Text(stands) << ", not " << Text(expected);
    ASSERT_TRUE(x.Release());
    ExpectStays(x.Geometry(main), "after the release", 10000);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ButtonHeldElsewhere, ::testing::Values(kNoneSideBySide, kOpenboxSideBySide15), MonitorsName);

// Monitors that do not line up (the second 360 pixels lower), so that part of the screen is on
// no monitor. A window dropped with its centre there, below the first monitor, ends wholly on the
// nearest monitor at its fitted size. The view's own drag (no window manager) from the second
// monitor back onto the first keeps the press point under the pointer at every step.
using Unaligned = TwoMonitors;
TEST_P(Unaligned, ADropWhereNoMonitorIsEndsOnTheNearestAndTheViewsDragFollowsThePointer)
{
    const std::optional<Drop> drop = DragCentreTo(QPoint(960, 1260));
    ASSERT_TRUE(drop) << "the drag could not be made";
    EXPECT_EQ(MonitorOf(drop->pressed), -1) << "dropped at " << Text(drop->pressed);
    ExpectDropped(*drop, 0, "dropped below M1");
    if (!GetParam().windowManager.isEmpty())
        return;

    DragOnto(1, "onto M2", 20, 3000);
    const QRect from = x.Geometry(main);
    const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
    const QPointF grip = QPointF(EmptyTitleStripPoint()) * ratio;
    const QPoint press = from.topLeft() + grip.toPoint();
    const QPoint by = GetParam().monitors[0].center() - from.center();
    ASSERT_TRUE(x.Press(press));
    const int n = std::max(std::abs(by.x()), std::abs(by.y())) / 20;
    for (int i = 1; i <= n; ++i) {
        const QPoint at = press + by * i / n;
        QPoint stands;
        const bool under = Eventually([&] {
            x.MouseTo(at + QPoint(1, 0));
            x.MouseTo(at);
            stands = PressPoint(x.Geometry(main), grip / ratio);
            return Near(stands, at, 3);
        });
        EXPECT_TRUE(under) << "step " << i << " of " << n << ": the pointer at " << at.x() << "," << at.y() << ", the press point at "
                           << stands.x() << "," << stands.y() << " (window " << Text(x.Geometry(main)) << ")";
        if (!under)
            break;
    }
    ASSERT_TRUE(x.Release());
}

const std::vector<QRect> kUnaligned{{0, 0, 1920, 1080}, {1920, 360, 1920, 1080}};
const Desktop kNoneUnaligned{"NoneUnaligned2and1", {}, 1, {3840, 1440}, false, false, nullptr, kUnaligned, "2;1"};
const Desktop kOpenboxUnaligned{"OpenboxUnaligned2and1", {"openbox", "--sm-disable"}, 1, {3840, 1440}, false, true, nullptr, kUnaligned, "2;1"};
INSTANTIATE_TEST_SUITE_P(Desktops, Unaligned, ::testing::Values(kNoneUnaligned, kOpenboxUnaligned), MonitorsName);

// The monitor the window stands on goes and comes back (xrandr's monitors deleted and set again):
// the window ends wholly on a monitor at a size that fits it. (A change of the screens takes the
// window to the top left, 1254 x 706 at the ratio that fits its screen.)
using MonitorComesBack = TwoMonitors;
TEST_P(MonitorComesBack, TheWindowEndsWhollyOnAMonitorAtASizeThatFitsIt)
{
    const auto fits = [&](const QRect &r) {
        const int on = MonitorOf(r);
        if (on < 0 || !Available(on).contains(r))
            return false;
        for (const QSize logical : {QSize(CMainFrame::kWidth, CMainFrame::kHeight),
                                    QSize(CMainFrame::kDisplayChangeWidth, CMainFrame::kDisplayChangeHeight)})
            if (Near(r.size(), (QSizeF(logical) * CScreenFit::FittingRatio(logical, Available(on).size(), factors[std::size_t(on)])).toSize(), 1))
                return true;
        return false;
    };
    DragOnto(1, "onto M2", 20, 3000);
    // The monitor goes and comes back three times: the first time the window stands on it, then
    // on the first monitor.
    for (int i = 0; i < 3; ++i) {
        const std::string round = "round " + std::to_string(i + 1);
        QRect stands;
        ASSERT_TRUE(x.DeleteMonitor(1));
        EXPECT_TRUE(Eventually([&] { return (stands = x.Geometry(main)).bottom() < GetParam().monitors[1].top() && fits(stands); }))
            << round << ": with M2 gone the window stands " << Text(stands);
        ASSERT_TRUE(x.SetMonitor(1, GetParam().monitors[1]));
        EXPECT_TRUE(Eventually([&] { return fits(stands = x.Geometry(main)); })) << round << ": with M2 back the window stands " << Text(stands);
        // The program may take the monitor in a moment later: it stands so after a while.
        ExpectStays(stands, round + ", with M2 back", i == 2 ? 10000 : 3000);
        EXPECT_TRUE(fits(stands = x.Geometry(main))) << round << ": with M2 back the window ends at " << Text(stands);
        if (!fits(stands))
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, MonitorComesBack, ::testing::Values(kNoneStacked, kMetacityStacked), MonitorsName);

}  // namespace

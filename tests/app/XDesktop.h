#pragma once
// The X desktop on which the program is driven as a user drives it: Xvfb on a display of its own,
// a window manager on it (or none), monitors set with xrandr, the program started on it and
// connected to the simulated device over loopback, the mouse and keys by xdotool, and what the
// window system shows read back with xprop, xwininfo and a client of its own. Whoever includes it
// starts its own servers and ends them all whatever happens. Free of any test framework: the
// window-manager tests' fixtures (tests/app/XDesktopKit.h) and the drop matrix
// (bench/drop_matrix/) stand on it, and what does not come up is said, not asserted.
#include "app/MainFrm.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/ScreenFit.h"
#include "protocol/CommandFrame.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/support/ClickSpacing.h"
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

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>
#include <xcb/xcb.h>

namespace xdesktop {

// Polls until the condition holds or the deadline passes; the condition's last value.
template <class Condition>
inline bool Eventually(Condition &&condition, int timeoutMs = kTestDeadlineMs)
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
    // The user's scale is the X resources' Xft.dpi (96 a unit, set before the window manager
    // starts), as a desktop's settings give it, not Qt's own variables.
    bool xftDpi = false;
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
    // The presses below, at a spot pressed less than Qt's double-click interval before, wait
    // until that has passed (and a margin): the program would take the second for a double-click.
    bool Click(QPoint p) const
    {
        return m_presses.Around(p, [&] { return Do({"xdotool", "mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"}); });
    }
    bool Press(QPoint p) const
    {
        return m_presses.Around(p, [&] {
            return Do({"xdotool", "mousemove", QString::number(p.x()), QString::number(p.y()), "mousedown", "1"});
        });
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
        return m_presses.Around(from, [&] {
            return Do({"xdotool", "mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                       QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
        });
    }
    // A quick drag as a hand makes it: the press, 50 ms later a move by `by`, 150 ms later the
    // release.
    bool HandDrag(QPoint from, QPoint by) const
    {
        const QPoint to = from + by;
        return m_presses.Around(from, [&] {
            return Do({"xdotool", "mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.2", "mousedown", "1",
                       "sleep", "0.05", "mousemove", QString::number(to.x()), QString::number(to.y()), "sleep", "0.15", "mouseup", "1"});
        });
    }
    bool Key(const char *key) const { return Do({"xdotool", "key", key}); }
    // xdotool with these arguments (a press among them is not spaced as those above).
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
        if (desktop.xftDpi && !SetXftDpi(qRound(96 * QString::fromLatin1(desktop.screenFactors).section(QLatin1Char(';'), 0, 0).toDouble()))) {
            error = QStringLiteral("xrdb (make deps installs it) did not set Xft.dpi");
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

    bool SetXftDpi(int dpi) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
        if (!p.waitForStarted(kTestDeadlineMs))
            return false;
        p.write(QStringLiteral("Xft.dpi: %1\n").arg(dpi).toLatin1());
        p.closeWriteChannel();
        return p.waitForFinished(kTestDeadlineMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
               Run({"xrdb", "-query"}).contains(QStringLiteral("Xft.dpi:\t%1").arg(dpi));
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
    mutable ClickSpacing m_presses;
};

// Points of the main window, in its own (unscaled) pixels from its top left corner: the view sits
// inside the window's masked margin, with the title strip along its top.
inline QPoint ViewOrigin() { return CMainFrame::VisibleRect(QSize(CMainFrame::kWidth, CMainFrame::kHeight)).topLeft(); }
// An empty part of the title strip, right of the status text and left of the window buttons.
inline QPoint EmptyTitleStripPoint() { return ViewOrigin() + QPoint(700, 12); }
// A point of template 101's control at these dialog units, this far into it.
inline QPoint TemplateControl(int x, int y, QPoint into)
{
    InitQtGlobals();
    const DialogUnits units = DialogUnitsOf(MakePointFont(QStringLiteral("Arial"), 80));
    return ViewOrigin() + DluRect(x, y, 1, 1, units).topLeft() + into;
}
// The close button (2773, 18 pixels square), the Options button (8802) and the Mixer button.
inline QPoint CloseButtonCentre() { return TemplateControl(780, 3, QPoint(9, 9)); }
inline QPoint OptionsButton() { return TemplateControl(92, 4, QPoint(16, 10)); }
inline QPoint MixerButton() { return TemplateControl(198, 4, QPoint(16, 10)); }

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
        if (xcb_request_check(m_c, xcb_change_window_attributes_checked(m_c, m_watched, XCB_CW_EVENT_MASK, &mask)))
            return false;
        auto *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_watched), nullptr);
        m_onRoot = tree && tree->parent == m_root;
        std::free(tree);
        return true;
    }
    // The places on the screen the watched window came to since the last look, up to now: each
    // one the X server tells of while the window is a child of the root, and each one the window
    // manager tells of (a framed window's notices from the X server are of its place in the frame).
    std::vector<QRect> PlacesSince()
    {
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        Drain();
        return std::exchange(m_places, {});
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
    // The windows of their own on the root window that no window manager frames (menus, tool tips)
    // mapped since the last look, and those unmapped, in the order the X server told of them.
    struct Mapping {
        xcb_window_t window;
        bool mapped;
    };
    std::vector<Mapping> UnframedSince()
    {
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));  // all that came before
        Drain();
        return std::exchange(m_unframed, {});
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
                if (sent || m_onRoot)
                    m_places.emplace_back(c->x, c->y, c->width, c->height);
            }
        } else if (type == XCB_MAP_NOTIFY && !sent) {
            const auto *m = reinterpret_cast<const xcb_map_notify_event_t *>(e);
            if (m->event == m_root && m->override_redirect)
                m_unframed.push_back({m->window, true});
        } else if (type == XCB_UNMAP_NOTIFY && !sent) {
            const auto *u = reinterpret_cast<const xcb_unmap_notify_event_t *>(e);
            if (u->event == m_root)
                m_unframed.push_back({u->window, false});
        } else if (type == XCB_REPARENT_NOTIFY) {
            const auto *r = reinterpret_cast<const xcb_reparent_notify_event_t *>(e);
            if (r->window == m_watched && r->event == m_watched)
                m_onRoot = r->parent == m_root;
        }
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_clock = 0;
    xcb_atom_t m_moveResize = XCB_ATOM_NONE;
    bool m_ok = false;
    Sent m_sent;
    std::vector<xcb_window_t> m_withdrawn;
    std::vector<Mapping> m_unframed;  // unframed windows mapped and unmapped (UnframedSince)
    xcb_window_t m_watched = XCB_NONE;
    std::vector<QSize> m_sizes;
    std::vector<QRect> m_told;
    std::vector<QRect> m_places;
    bool m_onRoot = false;  // the watched window is a child of the root, not framed
};

// Monitors of 1920 x 1080 side by side and one above the other.
inline const std::vector<QRect> kSideBySide{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
inline const std::vector<QRect> kStacked{{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}};

// The program on a desktop of its own, connected to the simulated device, its first transfer
// over; and the acts and looks of whoever drives it. `Start` puts it on one screen at the
// desktop's scale, `StartOnMonitors` on the desktop's monitors at their own scales; either says in
// `error` what did not come up.
class ProgramOnDesktop {
public:
    ProgramOnDesktop() = default;
    ProgramOnDesktop(const ProgramOnDesktop &) = delete;
    ProgramOnDesktop &operator=(const ProgramOnDesktop &) = delete;

    // The program `path` at the desktop's scale (QT_SCALE_FACTOR) on its screen: its main window
    // at that ratio, or at the smaller one the program fits it to on a screen too small for it.
    bool Start(const Desktop &desktop, const QString &path, QString &error)
    {
        m_desktop = desktop;
        scale = desktop.scale;
        if (!x.Start(desktop, error))
            return false;
        // The own client watches the root window from before the program starts.
        if (!Probe().Ok())
            return Failed(error, "no connection to the X server");
        if (!SettingsOfTheSimulator())
            return Failed(error, "no settings for the program");

        QProcessEnvironment env = x.Environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char *var : {"QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES"})
            env.remove(QLatin1String(var));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        // No help file anywhere: Help gives its box.
        const QString empty = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("empty"));
        if (!QDir().mkpath(empty))
            return Failed(error, "no empty folder for the program");
        env.insert(QStringLiteral("XDG_DATA_DIRS"), empty);
        program.Process().setWorkingDirectory(empty);
        program.Process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.Process().setStandardOutputFile(QProcess::nullDevice());
        if (!program.Start(path, {}, env))
            return Failed(error, "the program " + path.toStdString() + " does not start");

        // The main window: the one window of the program of the frame's size at the scale, or at
        // the smaller ratio the program fits it to on a screen too small for it.
        if (!Eventually([&] {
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
            }))
            return Failed(error, "the main window does not show");
        // twm names itself nowhere: it runs once it put the main window into its frame.
        if (!desktop.ewmh && !Eventually([&] { return x.Framed(main); }))
            return Failed(error, "twm does not frame the main window");
        if (!FirstTransferOver())
            return Failed(error, "the program does not connect to the simulated device, or its transfer popup does not come and go");
        return true;
    }

    // The program `path` on the desktop's monitors (xrandr's, of one X screen), each at the user's
    // own scale (QT_SCREEN_SCALE_FACTORS): its main window on the first at its fitted size.
    bool StartOnMonitors(const Desktop &desktop, const QString &path, QString &error)
    {
        m_desktop = desktop;
        if (!x.Start(desktop, error))
            return false;
        if (!Probe().Ok())
            return Failed(error, "no connection to the X server");
        factors.clear();
        for (const QString &f : QString::fromLatin1(desktop.screenFactors).split(QLatin1Char(';')))
            factors.push_back(f.toDouble());
        if (factors.size() != desktop.monitors.size())
            return Failed(error, "the factors \"" + std::string(desktop.screenFactors) + "\" are not one a monitor (" +
                                     std::to_string(desktop.monitors.size()) + " monitors)");

        if (!SettingsOfTheSimulator())
            return Failed(error, "no settings for the program");
        QProcessEnvironment env = x.Environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char *var : {"QT_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI",
                                "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES"})
            env.remove(QLatin1String(var));
        if (desktop.xftDpi)
            env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        else
            env.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QString::fromLatin1(desktop.screenFactors));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        program.Process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.Process().setStandardOutputFile(QProcess::nullDevice());
        if (!program.Start(path, {}, env))
            return Failed(error, "the program " + path.toStdString() + " does not start");

        // The main window opens on the first monitor at its fitted size; the program connects to
        // the simulated device, and its transfer popup comes and goes (see FirstTransferOver).
        std::string shown;
        if (!Eventually([&] {
                shown.clear();
                for (qulonglong id : x.VisibleWindows(program.Pid())) {
                    const QRect r = x.Geometry(id);
                    shown += " " + Text(r) + ";";
                    // At its fitted size, or (a window manager that keeps it below its panel,
                    // icewm) a little smaller at its shape.
                    const QSize fitted = Fitted(0);
                    if (Near(r.size(), fitted, 1) ||
                        (r.width() <= fitted.width() && r.width() * 10 >= fitted.width() * 9 &&
                         std::abs(r.height() - r.width() * CMainFrame::kHeight / CMainFrame::kWidth) <= 2)) {
                        main = id;
                        return true;
                    }
                }
                return false;
            }))
            return Failed(error, "the main window does not show at " + std::to_string(Fitted(0).width()) + "x" +
                                     std::to_string(Fitted(0).height()) + " (shown:" + shown +
                                     (program.Running() ? ")" : "; the program has ended)"));
        if (!FirstTransferOver())
            return Failed(error, "the program does not connect to the simulated device, or its transfer popup does not come and go");
        if (!probe->Watch(main))
            return Failed(error, "the main window's sizes cannot be watched");
        return true;
    }

    // Connected, and the first transfer over: the device is asked for its status, and the
    // transfer popup came and went. The program shows it at the connection and disables the
    // view until the transfer is over, so a press on the title strip then does nothing, even
    // while a busy program has not yet put the popup on the screen (seen for seconds);
    // it may show only after the status was asked. Qt makes the popup's window when it first
    // shows it and, hiding it, tells the root window (ICCCM's withdrawal), which the own client
    // has watched since before the program started: the popup came and went once a window of the
    // program's that is the transfer popup was withdrawn. From here only the driver's own acts
    // change the screen.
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
    // and comes back until the window is there, each time once the window has stood still a
    // while. (metacity does not move the window for a motion back onto the point its move began
    // at: a stir before the move handed over at `mouse` has shown would leave the window a pixel
    // off for good, on a busy machine.)
    bool MainFollows(QPoint mouse, QPoint to, QPoint &stands, bool leftOnly = false) const
    {
        if (!x.MouseTo(mouse))
            return false;
        QElapsedTimer still;
        still.start();
        stands = x.Geometry(main).topLeft();
        return Eventually([&] {
            if (const QPoint now = x.Geometry(main).topLeft(); now != stands) {
                stands = now;
                still.start();
            }
            if (leftOnly ? std::abs(stands.x() - to.x()) < scale : (stands - to).manhattanLength() < scale)
                return true;
            if (still.elapsed() >= 300) {
                x.MouseTo(mouse + QPoint(1, 0));
                x.MouseTo(mouse);
                still.start();
            }
            return false;
        });
    }
    // Once nobody holds the pointer, after a press: a window manager that looks at each press
    // before it lets it through (to focus or raise the window, as xfwm4 does) keeps the
    // pointer frozen meanwhile, and the X server then hands the release that waited over at the
    // pointer's position when the window manager lets go, to any program. A hand's next move
    // comes after that, and so does the test's.
    bool PointerLetGo() { return Probe().Ok() && Eventually([&] { return !probe->PointerHeldElsewhere(); }); }
    // The program's requests to the window manager sent to the root window, added up into `sent`
    // as they come, until there is one of `what` (a move handed over, a move cancelled).
    bool SeenSent(OtherClient::Sent &sent, int OtherClient::Sent::*what)
    {
        return Eventually([&] {
            const OtherClient::Sent more = probe->SentSince();
            sent.moves += more.moves;
            sent.cancels += more.cancels;
            return sent.*what > 0;
        });
    }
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

    static bool Near(QSize a, QSize b, int by) { return std::abs(a.width() - b.width()) <= by && std::abs(a.height() - b.height()) <= by; }
    static bool Near(QPoint a, QPoint b, int by) { return std::abs(a.x() - b.x()) <= by && std::abs(a.y() - b.y()) <= by; }
    static std::string Text(const QRect &r)
    {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," + std::to_string(r.y());
    }

    // The monitor whose pixels hold a rectangle's centre, as Qt gives a window its screen; -1 for none.
    int MonitorOf(const QRect &r) const
    {
        const auto &monitors = m_desktop.monitors;
        for (std::size_t i = 0; i < monitors.size(); ++i)
            if (monitors[i].contains(r.center()))
                return int(i);
        return -1;
    }
    // A monitor's available area as Qt gives it: on an X screen of several monitors Qt does not
    // take the window manager's work area (_NET_WORKAREA, one rectangle for them all), so the
    // whole monitor.
    QRect Available(int monitor) const { return m_desktop.monitors[std::size_t(monitor)]; }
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
        const Desktop &desktop = m_desktop;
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

    int scale = 1;
    double ratio = 1;  // the main window's: the scale, or less where the screen is too small for it
    zksim::Device device;
    zksim::TcpServer server{device};
    XSession x;
    Child program;
    qulonglong main = 0;
    std::unique_ptr<OtherClient> probe;
    std::vector<double> factors;  // the monitors' scales (StartOnMonitors)

private:
    static bool Failed(QString &error, const std::string &what)
    {
        error = QString::fromStdString(what);
        return false;
    }

    Desktop m_desktop{};  // the one started on
};

}  // namespace xdesktop

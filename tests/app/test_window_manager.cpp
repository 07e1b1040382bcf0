// The program itself under a real X server and window manager (Xvfb and openbox), at the scales
// 1 and 2: a click on the title strip leaves the window where it is and a drag moves it with the
// mouse; the exit question and the help box are transient for the main window and stand centred
// on it. Each test
// starts its own server on a free display, openbox on it and the program, connected to the
// simulated device over loopback, and ends them all whatever happens. The mouse and the keys
// are xdotool's; what the window system shows is read back with xprop and xwininfo.
#include "app/MainFrm.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtGlobals.h"
#include "protocol/CommandFrame.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimTcpServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kDeadlineMs = 60000;  // for anything the program or the servers must do

// Polls until the condition holds or the deadline passes; the condition's last value.
template <class Condition>
bool Eventually(Condition &&condition, int timeoutMs = kDeadlineMs)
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
        const pid_t parent = ::getpid();
        m_process.setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
        });
    }
    ~Child() { Stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    QProcess &Process() { return m_process; }
    bool Start(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(program, args);
        return m_process.waitForStarted(kDeadlineMs);
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    qint64 Pid() const { return m_process.processId(); }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }

private:
    QProcess m_process;
};

struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Xvfb on a display it picks, openbox managing it, and the X tools run against it.
class XSession {
public:
    // Starts both; false (with the reason in `error`) when they do not come up. A window manager
    // that does not take the display within its time (seen once in a while when many servers
    // start and end at once) is tried again on a new server.
    bool Start(QSize screen, QString &error)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (StartOnce(screen, error))
                return true;
            m_wm.Stop();
            m_server.Stop();
        }
        return false;
    }

    const QProcessEnvironment &Environment() const { return m_env; }

    // A tool's standard output; empty when it fails.
    QString Run(const QStringList &command) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(command.first(), command.mid(1));
        if (!p.waitForFinished(kDeadlineMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            p.kill();
            p.waitForFinished(-1);
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // The windows of a process that are on the screen.
    std::vector<qulonglong> VisibleWindows(qint64 pid) const
    {
        std::vector<qulonglong> ids;
        for (const QString &line : Run({"xdotool", "search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n', Qt::SkipEmptyParts))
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
    // The frame the window manager put around the window.
    std::optional<Extents> FrameExtents(qulonglong id) const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                                              .match(Run({"xprop", "-id", QString::number(id), "_NET_FRAME_EXTENTS"}));
        if (!m.hasMatch())
            return std::nullopt;
        return Extents{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
    }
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
    bool Key(const char *key) const { return Do({"xdotool", "key", key}); }

private:
    bool StartOnce(QSize screen, QString &error)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        m_server.Process().setStandardErrorFile(QProcess::nullDevice());
        // -displayfd: the server takes the first free display and writes its number when ready.
        // Only the abstract local socket: no socket file that another server may take over.
        if (!m_server.Start(QStringLiteral("Xvfb"),
                            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                             QStringLiteral("-nolisten"), QStringLiteral("unix"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())},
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
        m_wm.Process().setProcessChannelMode(QProcess::MergedChannels);
        if (!m_wm.Start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, env)) {
            error = QStringLiteral("openbox does not start (make deps installs it)");
            return false;
        }
        // Managing once it names its check window on the root window.
        if (!Eventually([&] { return Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id #"); }, kDeadlineMs / 3)) {
            error = QStringLiteral("openbox (%1) does not manage the display %2: %3")
                        .arg(m_wm.Running() ? QStringLiteral("running") : QStringLiteral("ended"), m_display,
                             QString::fromLocal8Bit(m_wm.Process().readAll()));
            return false;
        }
        return true;
    }

    bool Do(const QStringList &command) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(command.first(), command.mid(1));
        return p.waitForFinished(kDeadlineMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    Child m_server, m_wm;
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
// The close button (2773, 18 pixels square) and the Options button (8802).
QPoint CloseButtonCentre() { return TemplateControl(780, 3, QPoint(9, 9)); }
QPoint OptionsButton() { return TemplateControl(92, 4, QPoint(16, 10)); }

class WindowManager : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        QtTestApp();
        scale = GetParam();
        QString error;
        ASSERT_TRUE(x.Start(QSize(1600, 1000) * scale, error)) << error.toStdString();

        // The device's address is loopback: the program talks to the simulator and nothing else.
        const QString config = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("ZK-470"));
        ASSERT_TRUE(QDir().mkpath(config));
        QFile settings(QDir(config).filePath(QStringLiteral("QX-ZK-470-GV1.00_GB2312.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("[Network]\nAddress=127.0.0.1\nPort=%1\n").arg(server.Port()).toLatin1());
        settings.close();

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
        ASSERT_TRUE(program.Start(QStringLiteral(ZK_PROGRAM), {}, env));

        // The main window: the one window of the program of the frame's size.
        ASSERT_TRUE(Eventually([&] {
            for (qulonglong id : x.VisibleWindows(program.Pid())) {
                if (x.Geometry(id).size() == QSize(CMainFrame::kWidth, CMainFrame::kHeight) * scale) {
                    main = id;
                    return true;
                }
            }
            return false;
        })) << "the main window does not show";
        // Connected, the first transfer over (the device is asked for its status), and its popup
        // gone: from here only the test's own actions change the screen.
        ASSERT_TRUE(Eventually([&] {
            if (!StatusAsked())
                return false;
            const auto shown = x.VisibleWindows(program.Pid());
            return shown.size() == 1 && shown.front() == main;
        })) << "the program does not connect to the simulated device, or its transfer popup stays";
    }
    void TearDown() override { program.Stop(); }

    bool StatusAsked() const
    {
        for (const zksim::Frame &f : device.Requests())
            if (f.cmd == 0xA2 && f.type == OBJ_SYSTEM && f.channel == SYS_STATUS)
                return true;
        return false;
    }
    // A point of the main window, in the screen's pixels.
    QPoint At(QPoint inWindow) const { return x.Geometry(main).topLeft() + inWindow * scale; }
    // A window of the program's on the screen besides the main window (and `except`).
    std::optional<qulonglong> OtherWindow(qulonglong except = 0) const
    {
        for (qulonglong id : x.VisibleWindows(program.Pid()))
            if (id != main && id != except)
                return id;
        return std::nullopt;
    }
    // The window the program opens for it, once it shows; null when none does.
    std::optional<qulonglong> Opened(bool done)
    {
        std::optional<qulonglong> opened;
        if (done)
            Eventually([&] { return (opened = OtherWindow()).has_value(); });
        return opened;
    }
    // The exit question, by the close button.
    std::optional<qulonglong> OpenExitQuestion() { return Opened(x.Click(At(CloseButtonCentre()))); }
    // The box that says the help file is missing, by Options and the mnemonic of its Help item.
    std::optional<qulonglong> OpenHelpBox()
    {
        std::optional<qulonglong> menu, box;
        if (x.Click(At(OptionsButton())) && Eventually([&] { return (menu = OtherWindow()).has_value(); }) && x.Key("f"))
            Eventually([&] { return (box = OtherWindow(*menu)).has_value(); });
        return box;
    }
    // Escape answers it (Cancel): a key reaches the program.
    bool EscapeClosesIt()
    {
        return x.Key("Escape") && Eventually([&] { return !OtherWindow(); });
    }

    int scale = 1;
    zksim::Device device;
    zksim::TcpServer server{device};
    XSession x;
    Child program;
    qulonglong main = 0;
};

// A press and release at once (xdotool's click, a touchpad tap) on an empty part of the title
// strip: the window stays, does not follow the mouse afterwards, and the mouse and the keys still
// reach the program. A drag with the button held moves the window by the drag's distance.
TEST_P(WindowManager, AClickOnTheTitleStripLeavesTheWindowAndADragMovesIt)
{
    const QRect before = x.Geometry(main);
    ASSERT_TRUE(x.Click(At(EmptyTitleStripPoint())));
    ASSERT_TRUE(x.MouseTo(At(EmptyTitleStripPoint()) + QPoint(160, 120) * scale));
    // The close button's click goes through the window manager after those: a window glued to
    // the mouse would have followed it, and the window manager would keep the click.
    ASSERT_TRUE(OpenExitQuestion()) << "the click on the close button did not reach the program";
    EXPECT_EQ(x.Geometry(main), before);
    EXPECT_TRUE(EscapeClosesIt()) << "the key did not reach the program";
    EXPECT_EQ(x.Geometry(main), before);

    // A drag in steps, the window following each before the next.
    const QPoint grip = At(EmptyTitleStripPoint());
    ASSERT_TRUE(x.Press(grip));
    const QPoint steps[] = {{24, 16}, {90, 60}, {150, -40}, {-60, 100}};
    for (const QPoint step : steps) {
        ASSERT_TRUE(x.MouseTo(grip + step));
        // Positions are whole pixels of the window's own: at scale 2 an odd step rounds.
        EXPECT_TRUE(Eventually([&] { return (x.Geometry(main).topLeft() - before.topLeft() - step).manhattanLength() < scale; }))
            << "the window did not follow the drag to " << step.x() << ", " << step.y();
    }
    ASSERT_TRUE(x.Release());
    const QPoint dropped = x.Geometry(main).topLeft();
    EXPECT_LT((dropped - before.topLeft() - steps[3]).manhattanLength(), scale);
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
    const QRect owner = x.Geometry(main);  // frameless
    const struct {
        const char *name;
        std::function<std::optional<qulonglong>()> open;
    } rows[] = {{"exit question", [this] { return OpenExitQuestion(); }}, {"help box", [this] { return OpenHelpBox(); }}};
    for (const auto &row : rows) {
        for (const char *showing : {"first", "second"}) {
            const std::optional<qulonglong> shown = row.open();
            ASSERT_TRUE(shown) << row.name << ", " << showing;
            EXPECT_EQ(x.TransientFor(*shown), main) << row.name << ", " << showing;
            // Centred within a pixel of the program's own (scale pixels of the screen's).
            QPointF off;
            const bool centred = Eventually([&] {
                const std::optional<Extents> e = x.FrameExtents(*shown);
                const QRect client = x.Geometry(*shown);
                if (!e || !client.isValid())
                    return false;
                const QRectF frame = QRectF(client).adjusted(-e->left, -e->top, e->right, e->bottom);
                off = frame.center() - QRectF(owner).center();
                return std::abs(off.x()) <= scale && std::abs(off.y()) <= scale;
            });
            EXPECT_TRUE(centred) << row.name << ", " << showing << ": the frame's centre is " << off.x() << ", " << off.y()
                                 << " off the window's";
            EXPECT_TRUE(EscapeClosesIt()) << row.name << ", " << showing;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowManager, ::testing::Values(1, 2), [](const auto &info) {
    return "Scale" + std::to_string(info.param);
});

}  // namespace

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
#include "tests/app/XDesktopKit.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace xdesktop;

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

// Every core busy, as long as the test needs it: one thread spinning on each core that nothing
// else keeps busy (the tests that run beside this one, on a machine of few cores). The cores that
// are busy already are the least of what the kernel says is running over a tenth of a second
// (/proc/loadavg), this test's own process aside; spinning on them too would only slow every test
// on the machine down, this one's window manager and program first, and take from the suite a
// core's time for each second the test runs (on two cores the ten rounds of TwoMonitors spun for
// ten minutes beside a suite that kept both cores busy).
class BusyCores {
public:
    BusyCores()
    {
        // The cores it may run on, as nproc counts them.
        cpu_set_t allowed;
        const unsigned cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? unsigned(CPU_COUNT(&allowed))
                                                                                     : std::max(1u, std::thread::hardware_concurrency());
        unsigned running = cores;
        for (int i = 0; i < 5; ++i) {
            std::ifstream loadavg("/proc/loadavg");
            double minutes[3] = {};
            std::string tasks;
            if (loadavg >> minutes[0] >> minutes[1] >> minutes[2] >> tasks)
                running = std::min(running, unsigned(std::max(1L, std::strtol(tasks.c_str(), nullptr, 10))) - 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (unsigned i = 0, n = cores - std::min(running, cores); i < n; ++i)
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
// drag's end, and the window stands there by the drag's distance, under every one of them. And
// so when the program too is held up, from its hand-over until the window manager, going on once
// the button is up, took the pointer for the move it read late: the program reads the release
// with the window manager holding the pointer, and, as the release reached its own window, still
// cancels the move, and places the window once the window manager let go (openbox puts a window
// back where a cancelled move began, and xfwm4 where its move stood at its end: a place asked
// before that would be undone). A window manager that starts the move it reads
// late and keeps it on (xfwm4 waits for a button's release, the window staying put) would take
// the next drag's press and release for its move's end: that drag would move the window by
// nothing, and after the last one the close button's click would not arrive. On a screen too small
// for the window at 2 the program fits it at a smaller ratio and it nearly fills the screen: a
// drag's first step takes it past the screen's edge.
using QuickDrags = WindowManager;
TEST_P(QuickDrags, MoveTheWindowByTheirDistanceOnABusyMachine)
{
    enum class Drag { Quick, Paused, Stalled, TakenLate };
    const auto dragOnce = [&](int i, Drag drag) {
        const char *const kind = drag == Drag::Quick ? "quick" : drag == Drag::Paused ? "paused" : drag == Drag::Stalled ? "stalled" : "late";
        const QPoint from = x.Geometry(main).topLeft();
        // A stalled drag, and one taken late, go sideways: the pointer stays over the window,
        // where the release reaches the program.
        const bool sideways = drag == Drag::Stalled || drag == Drag::TakenLate;
        const QPoint by = QPoint(i % 2 ? -30 : 30, sideways ? 0 : i % 2 ? -20 : 20);
        const QPoint strip = At(EmptyTitleStripPoint());
        if (sideways) {
            // The window manager goes on once the program handed the move over with the button
            // held and, the button up, cancelled it: both sent to the root window, where the
            // stopped window manager reads them only then. Or, taken late, once the button is up
            // with the program stopped right after its hand-over; the program goes on once the
            // window manager took the pointer for the move it read after the release, and reads
            // the release (on its own window) only then.
            const pid_t wm = x.WindowManagerPid();
            Probe().SentSince();
            ASSERT_TRUE(x.Press(strip) && PressWentThrough(strip)) << "the press of " << kind << " drag " << i << " does not go through";
            ::kill(wm, SIGSTOP);
            OtherClient::Sent sent;
            const bool handedOver = x.MouseTo(strip + by) && SeenSent(sent, &OtherClient::Sent::moves);
            if (drag == Drag::Stalled) {
                const bool released = x.Release();
                const bool cancelled = handedOver && released && SeenSent(sent, &OtherClient::Sent::cancels);
                ::kill(wm, SIGCONT);
                ASSERT_TRUE(handedOver) << "the program does not hand " << kind << " drag " << i << " over";
                ASSERT_TRUE(cancelled) << "the program does not cancel " << kind << " drag " << i << " at the release";
            } else {
                const bool stopped = handedOver && ::kill(pid_t(program.Pid()), SIGSTOP) == 0;
                const bool released = stopped && x.Release();
                ::kill(wm, SIGCONT);
                const bool taken = released && Eventually([&] { return probe->PointerHeldElsewhere(); });
                if (stopped)
                    ::kill(pid_t(program.Pid()), SIGCONT);
                ASSERT_TRUE(handedOver) << "the program does not hand " << kind << " drag " << i << " over";
                ASSERT_TRUE(released) << "the release of " << kind << " drag " << i << " could not be made with the program stopped";
                ASSERT_TRUE(taken) << "the window manager does not take the move of " << kind << " drag " << i << " after the release";
            }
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
    for (int i = 0; i < 2; ++i)
        dragOnce(i, Drag::TakenLate);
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
    // The program, stopped across the release in a row that says so, goes on.
    bool stopped = false;
    const auto wake = [&] {
        if (std::exchange(stopped, false))
            ::kill(pid_t(program.Pid()), SIGCONT);
    };
    // The window manager's keyboard move, ten steps to the right or back to the left: Alt+F7 to
    // the window once it is the active one (the window manager moves the one with the focus), the
    // arrows once the window manager's move holds the keyboard; where the window stands then, once
    // still.
    const auto keyboardMove = [&](QPoint dropped, bool right) -> std::optional<QPoint> {
        if (!KeyTo(main, "alt+F7") || !Eventually([&] { return other.KeyboardHeldElsewhere(); }, kTestDeadlineMs))
            return std::nullopt;
        wake();
        QStringList keys{"key", "--delay", "100"};
        for (int i = 0; i < 10; ++i)
            keys << (right ? "Right" : "Left");
        keys << "Return";
        if (!x.Xdotool(keys))
            return std::nullopt;
        // Ten steps, of the window manager's size, once the window is still.
        QPoint stands = x.Geometry(main).topLeft();
        QElapsedTimer still;
        still.start();
        const bool moved = Eventually([&] {
            const QPoint now = x.Geometry(main).topLeft();
            if (now != stands)
                still.start();
            stands = now;
            return still.elapsed() >= 500 && (right ? stands.x() >= dropped.x() + 10 : stands.x() <= dropped.x() - 10);
        }, kTestDeadlineMs);
        EXPECT_TRUE(moved) << "the keyboard move took the window by " << (stands - dropped).x() << ", " << (stands - dropped).y();
        return stands;
    };
    const bool keyboardMoves = wm == "Metacity" || wm == "Xfwm";
    // What happens after the drag, and where the window must stand then (the drag's end where
    // nothing moves it); nothing when it cannot be done. A busy row's drag is released while the
    // program is stopped, once the window manager holds the pointer for its move; the program
    // goes on once what the row does is under way, and reads the release only then.
    const struct {
        const char *name;
        bool applies;
        std::function<std::optional<QPoint>(QPoint dropped)> act;
        bool busy = false;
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
        {"the window manager's keyboard move (Alt+F7, Right x10, Return)", keyboardMoves,
         [&](QPoint dropped) { return keyboardMove(dropped, true); }},
        {"the window manager's keyboard move (Alt+F7, Left x10, Return) begun before the program read the drag's release", keyboardMoves,
         [&](QPoint dropped) { return keyboardMove(dropped, false); }, true},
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
        if (row.busy) {
            // Released once the program handed the move over, the window stands under the
            // pointer and the window manager holds the pointer for its move (the program let go
            // of it at the hand-over).
            const QPoint strip = At(EmptyTitleStripPoint());
            Probe().SentSince();
            ASSERT_TRUE(x.Press(strip) && PressWentThrough(strip) && x.MouseTo(strip + by));
            int moves = 0;
            ASSERT_TRUE(Eventually([&] {
                return (moves += probe->SentSince().moves) > 0 && x.Geometry(main).topLeft() == from + by && other.PointerHeldElsewhere();
            })) << "the window manager does not take the move";
            stopped = ::kill(pid_t(program.Pid()), SIGSTOP) == 0;
            const bool released = x.Release();
            if (!released)
                wake();
            ASSERT_TRUE(stopped && released) << "the release could not be made with the program stopped";
        } else {
            ASSERT_TRUE(x.HandDrag(At(EmptyTitleStripPoint()), by));
        }
        QPoint stands;
        EXPECT_TRUE(Eventually([&] { return (stands = x.Geometry(main).topLeft()) == from + by; }))
            << "the drag by " << by.x() << ", " << by.y() << " moved the window by " << (stands - from).x() << ", " << (stands - from).y();
        QThread::msleep(100);
        const std::optional<QPoint> to = row.act(stands);
        wake();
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

// Under twm, whose focus follows the pointer, a number edit's menu stays open until the user closes
// it, at every opening: the menu opens with its corner under the pointer, which leaves the window
// for it, and twm then gives the focus to whatever is under the pointer. A right click on band 1's
// gain edit, ten times, 1 s or more apart: the menu (the window that the X server maps on the root
// after the click, unframed: nothing else shows one here) is not unmapped for a second, as the
// server tells, and Escape closes it.
using FocusFollowsThePointer = WindowManager;
TEST_P(FocusFollowsThePointer, ANumberEditsMenuStaysOpenUntilClosed)
{
    const QPoint edit = At(QPoint(202, 480));
    ASSERT_TRUE(Probe().Ok());
    for (int opening = 1; opening <= 10; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        probe->UnframedSince();
        ASSERT_TRUE(x.Xdotool({"mousemove", QString::number(edit.x()), QString::number(edit.y()), "click", "3"}));
        // The menu, once the server mapped it; whether it was unmapped since.
        std::optional<xcb_window_t> menu;
        bool closed = false;
        const auto follow = [&] {
            for (const OtherClient::Mapping &m : probe->UnframedSince()) {
                if (!menu && m.mapped)
                    menu = m.window;
                else if (menu && !m.mapped && m.window == *menu)
                    closed = true;
            }
        };
        ASSERT_TRUE(Eventually([&] { return follow(), menu.has_value(); })) << "no menu opens";
        QElapsedTimer open;
        open.start();
        while (open.elapsed() < 1000) {
            QThread::msleep(20);
            follow();
        }
        EXPECT_FALSE(closed) << "the menu closed by itself";
        if (!closed) {
            ASSERT_TRUE(x.Key("Escape") && Eventually([&] { return follow(), closed; })) << "Escape does not close the menu";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, FocusFollowsThePointer, ::testing::Values(kTwm1), DesktopName);

// Two monitors of one X screen, side by side or one above the other (xrandr's monitors), each at
// the user's own scale (QT_SCREEN_SCALE_FACTORS), under a window manager or none. The user drags
// the window by its title strip, in steps with the button held, onto the other monitor and back,
// and to where it stands across the two: while the button is held the window keeps the size it
// was pressed at (however its centre crosses the monitors), and the view's own drag (no window
// manager) keeps the press point under the pointer; at the drop it takes the fitted size of the
// monitor that holds the centre of the window as pressed, its press point under the pointer, in
// one change (no move at the old size first, no size after), and stands wholly on that monitor's
// available area, the press point as near the pointer as that allows. Then nothing more for ten seconds: no size or place
// change; another program's move stands, and ten drags there and back on a busy machine end where
// the first ones did. Another program's move that leaves the window across the two monitors
// settles at once, and its next move is obeyed.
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
class QuickHand : public TwoMonitors {
protected:
    // The jump, read by the program as it comes, or all at once where the program is `busy`
    // (stopped from before the press until after the release); the drop, once the pointer is let go.
    std::optional<Drop> Jump(bool busy)
    {
        const QRect from = x.Geometry(main);
        const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
        const QPoint grip = from.topLeft() + (QPointF(EmptyTitleStripPoint()) * ratio).toPoint();
        const QPoint jump(1700, 200);
        const auto text = [](QPoint p) { return QString::number(p.x()) + QLatin1Char(' ') + QString::number(p.y()); };
        if (busy && ::kill(pid_t(program.Pid()), SIGSTOP) != 0)
            return std::nullopt;
        const bool jumped = x.Xdotool(QStringLiteral("mousemove %1 mousedown 1 mousemove %2 mousemove %3 mouseup 1")
                                          .arg(text(grip), text(grip + QPoint(10, 0)), text(grip + jump))
                                          .split(QLatin1Char(' ')));
        if (busy)
            ::kill(pid_t(program.Pid()), SIGCONT);
        if (!jumped || !PointerLetGo())
            return std::nullopt;
        return Drop{from, from.translated(jump), grip + jump, QPointF(grip - from.topLeft()) / ratio, std::nullopt, {}};
    }
};

TEST_P(QuickHand, AJumpOntoTheOtherMonitorReleasedAtOnceEndsWithThePressPointUnderThePointer)
{
    const std::optional<Drop> drop = Jump(false);
    ASSERT_TRUE(drop) << "the jump could not be made, or the pointer stays held";
    ExpectDropped(*drop, 1, "the jump");
}

// The same hand on a program too busy to read any of it before the button is up: it reads the
// press, the drag and the release together, and the window goes to the other monitor in one
// change, at that monitor's fitted size, with no move at the old size before it.
TEST_P(QuickHand, ReadAllAtOnceTheDragMovesTheWindowOnceAtTheDrop)
{
    probe->PlacesSince();
    probe->SizesSince();
    const std::optional<Drop> drop = Jump(true);
    ASSERT_TRUE(drop) << "the jump could not be made, or the pointer stays held";
    const QRect stands = ExpectDropped(*drop, 1, "the jump read at once", 3000);
    ExpectPlacedOnce(drop->from, stands, "the jump read at once");
}

const Desktop kOpenboxSideBySide15{"OpenboxSideBySide1point5and1", {"openbox", "--sm-disable"}, 1, {3840, 1080}, false, true, nullptr, kSideBySide, "1.5;1"};
INSTANTIATE_TEST_SUITE_P(Desktops, QuickHand, ::testing::Values(kNoneSideBySide, kOpenboxSideBySide15), MonitorsName);

// The user holds a mouse button on the desktop while another program moves the window onto the
// other monitor, away from the button or so that the window comes under the held button (a hold
// that began elsewhere: the window manager that takes the press holds the pointer, and the window
// is the one under it): the window takes that monitor's fitted size at once, the button still
// held, its top left corner where it was put, moved the least that keeps it wholly on the
// monitor; and it stays so after the release.
using ButtonHeldElsewhere = TwoMonitors;
TEST_P(ButtonHeldElsewhere, AnotherProgramsMoveOntoTheOtherMonitorSettlesWhileTheButtonIsHeld)
{
    const QRect m2 = GetParam().monitors[1];
    const QRect from = x.Geometry(main);
    // Wholly on the screen at its size, where every window manager puts it as asked.
    const QPoint to = m2.topLeft() + QPoint(80, std::min(100, GetParam().screen.height() - from.height()));
    const struct {
        const char *name;
        QPoint desktop;
        bool under;  // the window, moved at its size, comes under the button
    } rows[] = {
        // The monitor's bottom right corner: neither where the window stands nor where it goes.
        {"the button held away from the window", m2.bottomRight() - QPoint(20, 20), false},
        // Where the window goes at its size, but not at its size there.
        {"the button held where the window goes", to + QPoint(from.width() * 5 / 6, from.height() / 2), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QRect start = x.Geometry(main);
        ASSERT_FALSE(start.contains(row.desktop) || QRect(to, Fitted(1)).contains(row.desktop));
        ASSERT_EQ(QRect(to, from.size()).contains(row.desktop), row.under);
        ASSERT_TRUE(x.Press(row.desktop) && PressWentThrough(row.desktop)) << "the press on the desktop does not go through";
        ASSERT_TRUE(x.Xdotool({"windowmove", QString::number(main), QString::number(to.x()), QString::number(to.y())}));
        const QRect expected = Expected(1, QRect(to, from.size()), to);
        QRect stands;
        EXPECT_TRUE(Eventually([&] {
            stands = x.Geometry(main);
            return Near(stands.size(), expected.size(), 1) && Near(stands.topLeft(), expected.topLeft(), 3);
        })) << "with the button held on the desktop the window stands " << Text(stands) << ", not " << Text(expected);
        ASSERT_TRUE(x.Release());
        ExpectStays(x.Geometry(main), "after the release", 10000);
        // Back onto the first monitor at its size there, with nothing held.
        ASSERT_TRUE(x.Xdotool({"windowmove", QString::number(main), QString::number(start.x()), QString::number(start.y())}));
        QRect back;
        EXPECT_TRUE(Eventually([&] { return (back = x.Geometry(main)).size() == start.size() && MonitorOf(back) == 0; }))
            << row.name << ", back onto M1: the window stands " << Text(back);
        ExpectStays(back, std::string(row.name) + ", back onto M1");
    }
}

const Desktop kIcewmSideBySide15{"IcewmSideBySide1point5and1", {"icewm"}, 1, {3840, 1080}, true, true, nullptr, kSideBySide, "1.5;1"};
const Desktop kFluxboxSideBySide15{"FluxboxSideBySide1point5and1", {"fluxbox"}, 1, {3840, 1080}, false, true, nullptr, kSideBySide, "1.5;1"};
INSTANTIATE_TEST_SUITE_P(Desktops, ButtonHeldElsewhere,
                         ::testing::Values(kNoneSideBySide, kOpenboxSideBySide15, kIcewmSideBySide15, kFluxboxSideBySide15), MonitorsName);

// Monitors that do not line up (the second 360 pixels lower), so that part of the screen is on
// no monitor. A window pressed on the first monitor and dropped with its centre there, below the
// first monitor, the nearest, stays where it was left: that monitor has the ratio the drag began
// at. Pressed on the second (of another ratio) and dropped there, it ends wholly on the nearest
// monitor at its fitted size. The view's own drag (no window manager) from the second monitor back
// onto the first keeps the press point under the pointer at every step.
using Unaligned = TwoMonitors;
TEST_P(Unaligned, ADropWhereNoMonitorIsEndsOnTheNearestAndTheViewsDragFollowsThePointer)
{
    const std::optional<Drop> left = DragCentreTo(QPoint(960, 1260));
    ASSERT_TRUE(left && left->held) << "the drag could not be made";
    EXPECT_EQ(MonitorOf(left->pressed), -1) << "dropped at " << Text(left->pressed);
    const QRect stands = StillFrom(x.Geometry(main));
    EXPECT_EQ(stands, *left->held) << "dropped below M1 from M1: held at " << Text(*left->held) << ", then at " << Text(stands);
    ExpectStays(stands, "dropped below M1 from M1");

    DragOnto(1, "onto M2", 20, 3000);
    const std::optional<Drop> drop = DragCentreTo(QPoint(960, 1260));
    ASSERT_TRUE(drop) << "the drag could not be made";
    EXPECT_EQ(MonitorOf(drop->pressed), -1) << "dropped at " << Text(drop->pressed);
    ExpectDropped(*drop, 0, "dropped below M1 from M2");
    if (!GetParam().windowManager.isEmpty())
        return;

    DragOnto(1, "back onto M2", 20, 3000);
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

// One monitor: title drags of 200 x 40 pixels that take the window past the screen's right edge
// and its left one, each held still before the release, and released at once. The window stands
// where the window manager's move left it, its press point under the pointer, and the release
// changes nothing: icewm keeps a window that a program places inside the screen, and a place asked
// for at the drop where the window stood already pulled it back by the drag's distance. So under
// icewm at Xft.dpi 192, where it keeps the window smaller than its fitted size, below its task bar.
class PastTheEdge : public TwoMonitors {
protected:
    // The window's edge 100 pixels inside the screen's, then dragged by `by`, past it.
    void DragPast(bool right, bool heldStill)
    {
        const std::string what = std::string(right ? "past the right edge" : "past the left edge") + (heldStill ? ", held still" : ", released at once");
        const QPoint by(right ? 200 : -200, 40);
        // At the height it stands at (icewm at 2 keeps it right below its task bar).
        const QRect before = x.Geometry(main);
        const QRect from = MovedTo(QPoint(right ? GetParam().screen.width() - 100 - before.width() : 100, before.y()), what);
        const QPointF inWindow = EmptyTitleStripPoint();
        const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
        const QPoint grip = from.topLeft() + QPoint(int(inWindow.x() * ratio), int(inWindow.y() * ratio));
        QRect dropped;
        QRect held;
        if (heldStill) {
            probe->SizesSince();
            ASSERT_TRUE(x.Press(grip) && x.MoveThrough(grip, grip + by, 20)) << what;
            held = HoldStill(grip + by);
            probe->PlacesSince();
            ASSERT_TRUE(x.Release() && PointerLetGo()) << what;
            // Where the window manager's move left it: kwin may keep the pointer's last motion (the
            // stir back by a pixel) until the release, and take it in as it lets go.
            dropped = StillFrom(x.Geometry(main));
            EXPECT_TRUE(Near(dropped.topLeft(), held.topLeft(), 1) && dropped.size() == held.size())
                << what << ": held at " << Text(held) << ", let go at " << Text(dropped);
        } else {
            probe->PlacesSince();
            ASSERT_TRUE(x.Press(grip) && x.MoveThrough(grip, grip + by, 20) && x.Release() && PointerLetGo()) << what;
            // The window manager's move may come to the pointer's last motion after the release.
            ASSERT_TRUE(Eventually([&] { return Near(PressPoint(dropped = x.Geometry(main), inWindow), grip + by, 3); }))
                << what << ": the window stands " << Text(dropped) << ", the press point not under the pointer";
        }
        const int screen = GetParam().screen.width();
        EXPECT_TRUE(right ? dropped.right() > screen - 1 : dropped.left() < 0) << what << ": the window manager kept it inside, at " << Text(dropped);
        if (heldStill)
            ExpectPlacedOnce(held, dropped, what);
        ExpectStays(dropped, what);
    }
};

TEST_P(PastTheEdge, ADragPastTheScreensSideEdgesStaysWhereTheWindowManagerLeftIt)
{
    for (const bool right : {true, false})
        for (const bool heldStill : {true, false}) {
            DragPast(right, heldStill);
            if (HasFailure())
                return;
        }
}

const std::vector<QRect> kOneMonitor{{0, 0, 1920, 1080}};
const Desktop kIcewmOne{"Icewm", {"icewm"}, 1, {1920, 1080}, true, true, nullptr, kOneMonitor, "1"};
const Desktop kIcewmOne2{"IcewmAt2", {"icewm"}, 1, {1920, 1080}, true, true, nullptr, kOneMonitor, "2", 0, true};
const Desktop kMetacityOne{"Metacity", {"metacity", "--sm-disable", "--no-composite"}, 1, {1920, 1080}, false, true, nullptr, kOneMonitor, "1"};
const Desktop kOpenboxOne{"Openbox", {"openbox", "--sm-disable"}, 1, {1920, 1080}, false, true, nullptr, kOneMonitor, "1"};
const Desktop kKwinOne{"Kwin", {"dbus-run-session", "kwin_x11", "--replace"}, 1, {1920, 1080}, false, true, nullptr, kOneMonitor, "1"};
const Desktop kXfwmOne{"Xfwm", {"dbus-run-session", "xfwm4", "--compositor=off"}, 1, {1920, 1080}, false, true, nullptr, kOneMonitor, "1"};
INSTANTIATE_TEST_SUITE_P(Desktops, PastTheEdge, ::testing::Values(kIcewmOne, kIcewmOne2, kMetacityOne, kOpenboxOne, kKwinOne, kXfwmOne),
                         MonitorsName);

// One monitor, under window managers that let a window past the screen's top edge (and none): a
// title drag up until the window's top stands 12 of its pixels above the screen's: held still
// (the hand stirs) before the release, released at once, and straight up from between OPTIONS and
// DATA, half a second quite still before the release. The window stays where the drag or the
// window manager left it, the title strip still under the pointer: the release changes nothing.
// Where it stands once the window manager let go of the pointer is where it stands for 5 s after
// (openbox holds a window at the screen's edge by a rule of its own, where its move began: a drop
// that put the press point under the pointer there moved it about a second after the release).
using PastTheTopEdge = TwoMonitors;
TEST_P(PastTheTopEdge, ADragPastTheScreensTopEdgeStaysWhereItWasLeft)
{
    enum class Hold { Stirred, None, Still };
    const struct {
        const char *what;
        QPoint press;  // in the window
        int across;    // the drag's step to the side
        Hold hold;
    } drags[] = {
        {"held still", EmptyTitleStripPoint(), 40, Hold::Stirred},
        {"released at once", EmptyTitleStripPoint(), 40, Hold::None},
        {"straight up, still", ViewOrigin() + QPoint(210, 10), 0, Hold::Still},
    };
    for (const auto &drag : drags) {
        const std::string what = drag.what;
        const QRect from = MovedTo(QPoint(358, 100), what);
        const QPointF inWindow = drag.press;
        const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
        const QPoint grip = from.topLeft() + QPoint(int(inWindow.x() * ratio), int(inWindow.y() * ratio));
        const QPoint by(drag.across, -grip.y());
        probe->SizesSince();
        probe->PlacesSince();
        ASSERT_TRUE(x.Press(grip) && x.MoveThrough(grip, grip + by, 20)) << what;
        QRect held;
        if (drag.hold == Hold::Stirred)
            held = HoldStill(grip + by);
        else if (drag.hold == Hold::Still)
            QThread::msleep(500);
        probe->PlacesSince();
        ASSERT_TRUE(x.Release() && PointerLetGo()) << what;
        const QRect left = x.Geometry(main);
        if (drag.hold == Hold::Stirred) {
            EXPECT_EQ(left, held) << what << ": held at " << Text(held) << ", let go at " << Text(left);
        }
        // The view's own drag, and a window manager's move that the hand's stirs keep going, bring
        // the window after the pointer. A window manager's move released at once, or held quite
        // still, ends where its last step left it (openbox holds a window at the screen's edge for
        // a while; a busy one takes the pointer after the drag's last motion and sees none).
        if (drag.hold == Hold::Stirred || !GetParam().ewmh) {
            EXPECT_LE(left.top(), 0) << what << ": the drag left the window at " << Text(left);
            EXPECT_LE(std::abs(PressPoint(left, inWindow).x() - (grip + by).x()), 3) << what << ": the drag left the window at " << Text(left);
        }
        if (drag.hold == Hold::Stirred)
            ExpectPlacedOnce(left, left, what);
        ExpectStays(left, what, 5000);
        if (HasFailure())
            break;
    }
}

const Desktop kNoneOne{"None", {}, 1, {1920, 1080}, false, false, nullptr, kOneMonitor, "1"};
const Desktop kNoneOne2{"NoneAt2", {}, 1, {1920, 1080}, false, false, nullptr, kOneMonitor, "2"};
const Desktop kOpenboxOne2{"OpenboxAt2", {"openbox", "--sm-disable"}, 1, {1920, 1080}, false, true, nullptr, kOneMonitor, "2"};
const Desktop kTwmOne{"Twm", {"twm"}, 1, {1920, 1080}, false, false, nullptr, kOneMonitor, "1"};
const Desktop kFluxboxOne{"Fluxbox", {"fluxbox"}, 1, {1920, 1080}, false, true, nullptr, kOneMonitor, "1"};
INSTANTIATE_TEST_SUITE_P(Desktops, PastTheTopEdge, ::testing::Values(kNoneOne, kNoneOne2, kOpenboxOne, kOpenboxOne2, kTwmOne, kFluxboxOne),
                         MonitorsName);

// One monitor, no window manager and openbox: the title strip pressed mid-way and dragged left
// until the window's left edge stands at each of these, held still, released. Past the point where
// the window's centre leaves the screen too (-620 and -700), the monitor nearest to it has the
// ratio the drag began at, and the pointer, over the title strip, is on the screen: the window
// stays where it was left, as it does short of that.
using PastTheLeftEdge = TwoMonitors;
TEST_P(PastTheLeftEdge, ADropWhoseCentreIsOffTheScreenStaysWhereItWasLeft)
{
    const QPointF inWindow(702, 14);
    for (const int leftEdge : {-300, -500, -580, -620, -700}) {
        const std::string what = "left edge at " + std::to_string(leftEdge);
        const QRect from = MovedTo(QPoint(400, 200), what);
        const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
        const QPoint grip = from.topLeft() + QPoint(int(inWindow.x() * ratio), int(inWindow.y() * ratio));
        const QPoint by(leftEdge - from.left(), 0);
        ASSERT_TRUE(x.Press(grip) && x.MoveThrough(grip, grip + by, 20)) << what;
        const QRect held = HoldStill(grip + by);
        ASSERT_TRUE(x.Release() && PointerLetGo()) << what;
        EXPECT_LE(std::abs(held.left() - leftEdge), 3) << what << ": the drag left the window at " << Text(held);
        ExpectStays(held, what);
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, PastTheLeftEdge, ::testing::Values(kNoneOne, kOpenboxOne), MonitorsName);

// One monitor: a title drag whose first step leaves the window upward, past its frame, so that the
// view moves the window after the pointer itself; then, the window manager held up (its process
// stopped) from when the window stands there, a step back over the window, where the view hands
// the move over, a step on and the release. The window manager took the pointer too late for the
// steps (as a busy one does): the program finds it free at the release and cancels the move, and
// the drop puts the press point under the pointer, as where the window manager saw none of a
// drag's motions from its start. (The window stayed where the view had handed the move over.)
using HandedOverLate = TwoMonitors;
TEST_P(HandedOverLate, AMoveHandedOverAfterTheViewFollowedThePointerEndsWithThePressPointUnderIt)
{
    const QRect from = MovedTo(QPoint(300, 300), "placed");
    const QPointF inWindow = EmptyTitleStripPoint();
    const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
    const QPoint grip = from.topLeft() + QPoint(int(inWindow.x() * ratio), int(inWindow.y() * ratio));
    // 60 pixels above the window, past any window manager's title bar.
    const QPoint off(grip.x() + 10, from.top() - 60);
    ASSERT_TRUE(x.Press(grip) && PressWentThrough(grip));
    ASSERT_TRUE(x.MouseTo(off));
    QRect stands;
    ASSERT_TRUE(Eventually([&] { return Near(PressPoint(stands = x.Geometry(main), inWindow), off, 1); }))
        << "the window does not follow the pointer off it: it stands " << Text(stands);
    const pid_t wm = x.WindowManagerPid();
    probe->SentSince();
    ::kill(wm, SIGSTOP);
    OtherClient::Sent sent;
    const QPoint released = off + QPoint(50, 30);
    const bool handedOver = x.MouseTo(off + QPoint(10, 10)) && SeenSent(sent, &OtherClient::Sent::moves);
    const bool cancelled = handedOver && x.MouseTo(released) && x.Release() && SeenSent(sent, &OtherClient::Sent::cancels);
    ::kill(wm, SIGCONT);
    ASSERT_TRUE(handedOver) << "the view does not hand the move over once the pointer is over the window";
    ASSERT_TRUE(cancelled) << "the program does not cancel the move at the release";
    ASSERT_TRUE(PointerLetGo());
    EXPECT_TRUE(Eventually([&] { return Near(PressPoint(stands = x.Geometry(main), inWindow), released, 1); }))
        << "the drop left the window at " << Text(stands) << ", its press point not under the pointer at " << released.x() << ","
        << released.y();
    ExpectStays(x.Geometry(main), "dropped");
}

// The same drag with the window manager running: the view hands the move over at the step back
// over the window, and the window manager takes the pointer before the release, which comes with
// no step after that, so its move moves nothing. The window manager moved the window (its move
// holds it where it stands), and the release changes nothing: the window stands where it stood
// when the button came up. So too where the program is busy across the release (stopped until
// the window manager let go): the pointer is free when it reads the release, and what the X server
// told the window of the window manager's grab before it says the move was taken. (metacity takes
// its move's last step at the release itself, and xfwm4 takes the pointer only at the next
// motion.)
using TakenOnTime = TwoMonitors;
TEST_P(TakenOnTime, AMoveTheWindowManagerTookBeforeTheReleaseStaysWhereItStands)
{
    for (const bool busy : {false, true}) {
        const std::string what = busy ? "the program busy across the release" : "the program at hand";
        const QRect from = MovedTo(QPoint(300, 300), what);
        const QPointF inWindow = EmptyTitleStripPoint();
        const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
        const QPoint grip = from.topLeft() + QPoint(int(inWindow.x() * ratio), int(inWindow.y() * ratio));
        const QPoint off(grip.x() + 10, from.top() - 60);
        ASSERT_TRUE(x.Press(grip) && PressWentThrough(grip)) << what;
        ASSERT_TRUE(x.MouseTo(off)) << what;
        QRect stands;
        ASSERT_TRUE(Eventually([&] { return Near(PressPoint(stands = x.Geometry(main), inWindow), off, 1); }))
            << what << ": the window does not follow the pointer off it: it stands " << Text(stands);
        probe->SentSince();
        OtherClient::Sent sent;
        ASSERT_TRUE(x.MouseTo(off + QPoint(10, 10)) && SeenSent(sent, &OtherClient::Sent::moves))
            << what << ": the view does not hand the move over once the pointer is over the window";
        // The program gave its own grab up before it handed the move over: a hold now is the window
        // manager's.
        ASSERT_TRUE(Eventually([&] { return probe->PointerHeldElsewhere(); })) << what << ": the window manager does not take the pointer";
        const QRect held = StillFrom(x.Geometry(main));
        if (busy) {
            ASSERT_TRUE(::kill(pid_t(program.Pid()), SIGSTOP) == 0);
        }
        const bool letGo = x.Release() && PointerLetGo();
        if (busy)
            ::kill(pid_t(program.Pid()), SIGCONT);
        ASSERT_TRUE(letGo) << what;
        const QRect released = x.Geometry(main);
        EXPECT_EQ(released, held) << what << ": held at " << Text(held) << ", let go at " << Text(released);
        ExpectStays(released, what);
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, TakenOnTime, ::testing::Values(kOpenboxOne, kFluxboxOne, kKwinOne, kIcewmOne), MonitorsName);

INSTANTIATE_TEST_SUITE_P(Desktops, HandedOverLate, ::testing::Values(kOpenboxOne, kFluxboxOne, kMetacityOne, kKwinOne, kXfwmOne, kIcewmOne),
                         MonitorsName);

// Monitors one above the other, the first at 1.5, where the window's fitted height is odd (1049):
// dropped onto the second monitor and back, it takes the first one's fitted size to the pixel and
// stands wholly on it, its bottom row not on the monitor below.
using AtAFractionalRatio = TwoMonitors;
TEST_P(AtAFractionalRatio, TheWindowTakesItsFittedSizeToThePixelAndStandsWhollyOnItsMonitor)
{
    DragOnto(1, "onto M2", 20, 3000);
    const QRect back = DragOnto(0, "back onto M1", 20, 3000);
    EXPECT_EQ(back.size(), Fitted(0)) << Text(back);
    EXPECT_TRUE(Available(0).contains(back)) << Text(back);
}

const Desktop kMetacityStacked15{"MetacityStacked1point5and1", {"metacity", "--sm-disable", "--no-composite"}, 1, {1920, 2160}, false, true, nullptr, kStacked, "1.5;1"};
const Desktop kKwinStacked15{"KwinStacked1point5and1", {"dbus-run-session", "kwin_x11", "--replace"}, 1, {1920, 2160}, false, true, nullptr, kStacked, "1.5;1"};
INSTANTIATE_TEST_SUITE_P(Desktops, AtAFractionalRatio, ::testing::Values(kMetacityStacked15, kKwinStacked15), MonitorsName);

// Another client's grab, held while another program moves the window from the first monitor
// onto the second: the program's own menu (it is the program's own: the window takes the second
// monitor's fitted size at once, the menu still open), another client's grab of the keyboard (a
// password prompt; also where its own window takes the focus meanwhile), of the pointer with the
// pointer over the window (a screenshot tool's selection; also with the pointer elsewhere, which
// is no hold of the window's: it settles at once), of the pointer alone or of both with the
// pointer over the window only once it was moved there (no crossing tells the window of the
// grab, and no focus change of the pointer's grab alone; held with no button, it is the window's:
// the window keeps its size while held), of the pointer on a window of input alone over the
// screen (kwin's moves: the window keeps its size), another client's menu open where the window
// goes, the pointer on it (the menu is under the pointer: the window settles at once), and
// openbox's menu opened on the desktop where the window goes. Once the grab ends, with no input
// after it, the window stands at that monitor's fitted size where the other program put it,
// moved the least that keeps it wholly on the monitor (also where the pointer held over the
// window left the moved window, or was put on another point of it, as the grab ended). And a title drop while another client
// holds the keyboard is placed at the release.
class Grabber {
public:
    explicit Grabber(const QString &display) : m_c(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_c))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~Grabber() { xcb_disconnect(m_c); }
    Grabber(const Grabber &) = delete;
    Grabber &operator=(const Grabber &) = delete;

    bool Keyboard()
    {
        return m_root && Eventually([&] {
                   auto *r = xcb_grab_keyboard_reply(
                       m_c, xcb_grab_keyboard(m_c, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
                   const bool had = r && r->status == XCB_GRAB_STATUS_SUCCESS;
                   std::free(r);
                   return had;
               });
    }
    bool Pointer()
    {
        return m_root && Eventually([&] {
                   auto *r = xcb_grab_pointer_reply(m_c,
                                                    xcb_grab_pointer(m_c, 0, m_root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                                     XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                                    nullptr);
                   const bool had = r && r->status == XCB_GRAB_STATUS_SUCCESS;
                   std::free(r);
                   return had;
               });
    }
    // The keyboard's focus to a window of its own (override-redirect, off the screen: a prompt
    // that no window manager frames), shown first.
    bool TakeFocus()
    {
        if (!m_root)
            return false;
        if (!m_own) {
            m_own = xcb_generate_id(m_c);
            const uint32_t overrideRedirect = 1;
            xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_own, m_root, -20, -20, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
            xcb_map_window(m_c, m_own);
        }
        return Eventually([&] {
            auto *a = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, m_own), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (!viewable)
                return false;
            xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_own, XCB_CURRENT_TIME);
            auto *f = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
            const bool has = f && f->focus == m_own;
            std::free(f);
            return has;
        });
    }
    // A menu of its own (override-redirect) shown at `r`, holding the pointer as a menu does.
    bool Menu(const QRect &r) { return Show(r, XCB_WINDOW_CLASS_INPUT_OUTPUT) && PointerOn(m_shown); }
    // A window of input alone over the whole screen, raised, and the pointer held on it, as kwin
    // holds it for its keyboard move and the move from its window menu.
    bool Cover()
    {
        auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_root), nullptr);
        const QRect screen = geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
        std::free(geometry);
        return screen.isValid() && Show(screen, XCB_WINDOW_CLASS_INPUT_ONLY) && PointerOn(m_shown);
    }
    // The pointer put at `p` by the client itself, as a grabber that ends its hold elsewhere does.
    void Warp(QPoint p)
    {
        xcb_warp_pointer(m_c, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(p.x()), int16_t(p.y()));
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    void LetGo()
    {
        xcb_ungrab_pointer(m_c, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(m_c, XCB_CURRENT_TIME);
        if (m_shown)
            xcb_destroy_window(m_c, std::exchange(m_shown, 0));
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    bool Show(const QRect &r, uint16_t windowClass)
    {
        if (!m_root || m_shown)
            return false;
        m_shown = xcb_generate_id(m_c);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(m_c, windowClass == XCB_WINDOW_CLASS_INPUT_ONLY ? 0 : XCB_COPY_FROM_PARENT, m_shown, m_root, int16_t(r.x()),
                          int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()), 0, windowClass, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_map_window(m_c, m_shown);
        return Eventually([&] {
            auto *a = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, m_shown), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            return viewable;
        });
    }
    bool PointerOn(xcb_window_t window)
    {
        return Eventually([&] {
            auto *r = xcb_grab_pointer_reply(m_c,
                                             xcb_grab_pointer(m_c, 0, window, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                              XCB_NONE, XCB_CURRENT_TIME),
                                             nullptr);
            const bool had = r && r->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(r);
            return had;
        });
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    xcb_window_t m_own = 0;
    xcb_window_t m_shown = 0;  // its menu or cover, while shown
};

using HeldElsewhere = TwoMonitors;
TEST_P(HeldElsewhere, AnotherProgramsMoveSettlesOnceNoOtherClientHoldsTheDevices)
{
    const bool openbox = QString::fromLatin1(GetParam().name).startsWith(QLatin1String("Openbox"));
    const QPoint to(1980, 20);
    const QRect start = x.Geometry(main);
    Grabber other(x.Display());
    const auto moveOnto2 = [&] {
        return x.Xdotool({"windowmove", QString::number(main), QString::number(to.x()), QString::number(to.y())});
    };
    // The grab's end, and no input after it: nothing tells the window of it.
    const auto ends = [&] {
        other.LetGo();
        return true;
    };
    // On the second monitor, where the window goes (at the first monitor's size) but not where
    // it stands; and on neither.
    const QPoint under = to + QPoint(1000, 480);
    const QPoint elsewhere(3800, 1060);
    ASSERT_FALSE(start.contains(under) || start.contains(elsewhere) || QRect(to, start.size()).contains(elsewhere));
    ASSERT_TRUE(QRect(to, start.size()).contains(under));
    // Moved, and at the size it had on the first monitor while the grab holds.
    const auto keepsItsSize = [&] {
        QRect stands;
        EXPECT_TRUE(Eventually([&] { return (stands = x.Geometry(main)).topLeft() != start.topLeft(); }))
            << "the window does not move: it stands " << Text(stands);
        EXPECT_EQ(stands.size(), start.size()) << "resized while held: " << Text(stands);
        ExpectStays(stands, "held by another client", 1500);
    };
    const auto settlesOn2 = [&](const std::string &what) {
        const QRect expected = Expected(1, QRect(to, start.size()), to);
        QRect stands;
        EXPECT_TRUE(Eventually([&] {
            stands = x.Geometry(main);
            return Near(stands.size(), expected.size(), 1) && Near(stands.topLeft(), expected.topLeft(), 3);
        })) << what << ": the window stands " << Text(stands) << ", not " << Text(expected);
    };
    struct Row {
        std::string name;
        bool applies;
        std::function<bool()> hold;     // the grab taken before the move
        std::function<void()> whileHeld;  // what holds after the move, while it is held
        std::function<bool()> letGo;    // the grab's end
    };
    std::vector<Row> rows = {
        {"the program's own menu open", true,
         [&] {
             const QPoint options = start.topLeft() + (QPointF(OptionsButton()) * start.width() / CMainFrame::kWidth).toPoint();
             return x.Click(options) && Eventually([&] { return probe->PointerHeldElsewhere(); });
         },
         [&] { settlesOn2("the program's own menu open"); },
         [&] { return x.Key("Escape") && PointerLetGo(); }},
        {"another client's keyboard grab", true, [&] { return other.Keyboard(); }, [] {}, ends},
        {"another client's pointer grab over the window", true,
         [&] { return x.MouseTo(x.Geometry(main).center()) && other.Pointer(); },
         // The grab began over the window: it is the window's until it ends, though the pointer is
         // no longer over the moved window (a window manager's move whose pointer runs ahead of it).
         keepsItsSize, ends},
        {"another client's pointer grab with the pointer elsewhere", true,
         [&] { return x.MouseTo(elsewhere) && other.Pointer(); }, [&] { settlesOn2("the pointer held elsewhere"); }, ends},
        {"another client's grab of both, the pointer over the window only once it was moved there", true,
         [&] { return x.MouseTo(under) && other.Pointer() && other.Keyboard(); },
         keepsItsSize, ends},
        // No crossing and no focus change tells the window of this grab: the question asked where
        // the window is placed finds it, a hold with no button that the window came under.
        {"another client's pointer grab, the pointer over the window only once it was moved there", true,
         [&] { return x.MouseTo(under) && other.Pointer(); }, keepsItsSize, ends},
        {"another client's pointer grab on a window of input alone over the screen (kwin's keyboard and menu moves)", true,
         [&] { return x.MouseTo(under) && other.Cover(); }, keepsItsSize, ends},
        // The menu is the window under the pointer, not the program's window beneath it.
        {"another client's menu open where the window goes, the pointer on it", true,
         [&] { return x.MouseTo(under) && other.Menu(QRect(under - QPoint(100, 60), QSize(240, 180))); },
         [&] { settlesOn2("another client's menu open over it"); }, ends},
        {"another client's keyboard grab, its own window taking the focus meanwhile", true, [&] { return other.Keyboard(); },
         [&] { EXPECT_TRUE(other.TakeFocus()) << "the other client's window does not take the focus"; }, ends},
        {"openbox's menu opened on the desktop where the window goes", openbox,
         [&] {
             const int before = probe->Shown();
             return x.Xdotool({"mousemove", QString::number(under.x()), QString::number(under.y()), "click", "3"}) &&
                    Eventually([&] { return probe->Shown() > before; });
         },
         [] {}, [&] { return x.Key("Escape") && PointerLetGo(); }},
    };
    // Another client's grab over the window, a point of it away from its centre held, and the
    // pointer then taken off the moved window (once it stands there, its size kept) before the grab
    // ends, with no input after it: by the grabber itself (a warp) or by motions of the mouse
    // (XTEST's). Its holder did not move the window by the pointer: it stands at the mover's
    // corner. So where the grabber puts the pointer on another point of the moved window. (Off it,
    // the pointer went the window's way, or back onto the first monitor.)
    const QPoint grabbed = start.topLeft() + QPoint(600, 300);
    const QRect moved(to, start.size());
    ASSERT_TRUE(start.contains(grabbed));
    const auto holdOver = [&] { return x.MouseTo(grabbed) && other.Pointer(); };
    const auto text = [](QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
    for (const QPoint off : {QPoint(300, 900), QPoint(3830, 50), QPoint(1950, 1070)}) {
        ASSERT_FALSE(moved.contains(off));
        rows.push_back({"another client's pointer grab over the window, the pointer put off the moved window at " + text(off), true,
                        holdOver, keepsItsSize, [&, off] {
                            other.Warp(off);
                            return ends();
                        }});
    }
    for (const QPoint off : {QPoint(3830, 50), QPoint(3830, 1075), QPoint(1930, 1075)}) {
        ASSERT_FALSE(moved.contains(off));
        rows.push_back({"another client's pointer grab over the window, the mouse moved off the moved window to " + text(off), true,
                        holdOver, keepsItsSize, [&, off] { return x.MoveThrough(grabbed, off, 100) && ends(); }});
    }
    for (const QPoint on : {to + QPoint(120, 180), moved.bottomRight() - QPoint(285, 168)}) {
        ASSERT_TRUE(moved.contains(on));
        rows.push_back({"another client's pointer grab over the window, the pointer put on another point of the moved window at " +
                            text(on),
                        true, holdOver, keepsItsSize, [&, on] {
                            other.Warp(on);
                            return ends();
                        }});
    }
    for (const Row &row : rows) {
        if (!row.applies)
            continue;
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.hold()) << "the grab could not be taken";
        ASSERT_TRUE(moveOnto2());
        row.whileHeld();
        ASSERT_TRUE(row.letGo()) << "the grab could not be ended";
        settlesOn2(row.name);
        ExpectStays(x.Geometry(main), row.name);
        // Back onto the first monitor, with nothing held.
        ASSERT_TRUE(x.Xdotool({"windowmove", QString::number(main), QString::number(start.x()), QString::number(start.y())}));
        ExpectSettlesAt(start, std::string(row.name) + ", back onto M1");
    }
    // A title drop onto the second monitor while another client holds the keyboard.
    ASSERT_TRUE(other.Keyboard());
    DragOnto(1, "dropped while another client holds the keyboard", 20, 3000);
    other.LetGo();
}

const Desktop kMetacitySide15{"MetacitySideBySide1point5and1", {"metacity", "--sm-disable", "--no-composite"}, 1, {3840, 1080}, false, true, nullptr, kSideBySide, "1.5;1"};
const Desktop kKwinSide15{"KwinSideBySide1point5and1", {"dbus-run-session", "kwin_x11", "--replace"}, 1, {3840, 1080}, false, true, nullptr, kSideBySide, "1.5;1"};
INSTANTIATE_TEST_SUITE_P(Desktops, HeldElsewhere, ::testing::Values(kNoneSideBySide, kOpenboxSideBySide15, kMetacitySide15, kKwinSide15, kXfwmSideBySide),
                         MonitorsName);

// The window manager's own move onto the other monitor and back: the window dragged by its middle
// with the window manager's modifier held (Super for metacity and kwin, Alt for the others), and
// its keyboard move (Alt+F7, the mouse, Return). While the window manager holds the window its
// size stays; once it lets go the window takes the fitted size of the monitor that holds it,
// wholly on it, the grabbed point as near the pointer as that allows, in one change.
class WindowManagersOwnMove : public TwoMonitors {
protected:
    enum class By { Modifier, Keyboard, Menu };
    void MoveOnto(int monitor, By by, const std::string &what)
    {
        const QRect from = x.Geometry(main);
        const QPoint grip = from.center();
        const QPoint to = grip + GetParam().monitors[std::size_t(monitor)].center() - from.center();
        probe->SizesSince();
        QRect held;
        std::vector<QSize> sizes;  // the sizes it was given while the window manager held it
        std::vector<QSize> looked;  // the sizes it was seen at, once it stood on the other monitor
        if (by == By::Modifier) {
            const char *modifier = QString::fromLatin1(GetParam().name).startsWith(QLatin1String("Metacity")) ||
                                           QString::fromLatin1(GetParam().name).startsWith(QLatin1String("Kwin"))
                                       ? "super"
                                       : "alt";
            // The window manager takes the press and moves the window from the drag's first step.
            // kwin on a busy machine at times let the pointer go again with the button still down
            // and moved nothing: the drag is then made again.
            const QPoint first = grip + QPoint(to.x() > grip.x() ? 40 : to.x() < grip.x() ? -40 : 0,
                                               to.y() > grip.y() ? 40 : to.y() < grip.y() ? -40 : 0);
            const bool taken = Eventually([&] {
                const QPoint stood = x.Geometry(main).topLeft();
                if (!x.Xdotool({"keydown", modifier}) || !x.Press(grip) || !x.MouseTo(first))
                    return false;
                bool moved = false;
                Eventually([&] {
                    x.MouseTo(first + QPoint(1, 0));
                    x.MouseTo(first);
                    return (moved = x.Geometry(main).topLeft() != stood) ||
                           (probe->PointerAt() == first && !probe->PointerHeldElsewhere());
                });
                if (moved)
                    return true;
                x.Release();
                x.Xdotool({"keyup", modifier});
                x.MouseTo(grip);
                return false;
            });
            ASSERT_TRUE(taken) << what << ": the window manager does not take the drag with " << modifier;
            ASSERT_TRUE(x.MoveThrough(first, to, 20));
            // The window manager's move follows the pointer's motions as it gets to them: on a
            // busy machine the window comes onto the monitor seconds later.
            Eventually([&] {
                x.MouseTo(to + QPoint(1, 0));
                x.MouseTo(to);
                const QRect now = x.Geometry(main);
                looked.push_back(now.size());
                return MonitorOf(now) == monitor;
            });
            held = HoldStill(to, &looked);
            sizes = probe->SizesSince();
            probe->PlacesSince();
            ASSERT_TRUE(x.Release() && x.Xdotool({"keyup", modifier}) && PointerLetGo());
        } else if (by == By::Menu) {
            // kwin's window menu (Alt+F3) and its Move: kwin holds the pointer alone, with no
            // button, on a window of input alone over the whole screen, and puts the pointer on the
            // window's centre. The pointer waits off the window first, so that the move is seen
            // to start.
            const QRect on = GetParam().monitors[std::size_t(MonitorOf(from))];
            const QPoint corners[] = {on.topLeft() + QPoint(2, 2), on.topRight() + QPoint(-2, 2), on.bottomLeft() + QPoint(2, -2),
                                      on.bottomRight() - QPoint(2, 2)};
            const QPoint *off = std::find_if(std::begin(corners), std::end(corners), [&](QPoint p) { return !from.contains(p); });
            ASSERT_NE(off, std::end(corners)) << what << ": the window covers its monitor";
            ASSERT_TRUE(x.MouseTo(*off));
            // kwin takes its shortcut at the first press or at a later one.
            ASSERT_TRUE(Eventually([&] { return KeyTo(main, "alt+F3") && Eventually([&] { return probe->PointerHeldElsewhere(); }, 2000); }))
                << what << ": the window menu does not open";
            ASSERT_TRUE(x.Key("m") && x.Key("Return"));
            std::optional<QPoint> at;
            ASSERT_TRUE(Eventually([&] { return (at = probe->PointerAt()) && from.contains(*at) && probe->PointerHeldElsewhere(); }))
                << what << ": the move does not start";
            ASSERT_FALSE(probe->KeyboardHeldElsewhere()) << what << ": kwin holds the keyboard for the move";
            ASSERT_TRUE(x.MoveThrough(*at, *at + (to - grip), 20));
            held = HoldStill(*at + (to - grip), &looked);
            sizes = probe->SizesSince();
            probe->PlacesSince();
            ASSERT_TRUE(x.Key("Return") && PointerLetGo());
        } else {
            ASSERT_TRUE(KeyTo(main, "alt+F7") && Eventually([&] { return probe->KeyboardHeldElsewhere(); }))
                << what << ": the keyboard move does not start";
            // The window manager puts the pointer on the window for the move.
            const std::optional<QPoint> at = probe->PointerAt();
            ASSERT_TRUE(at && from.contains(*at)) << what << ": the pointer is not on the window";
            ASSERT_TRUE(x.MoveThrough(*at, *at + (to - grip), 20));
            held = HoldStill(*at + (to - grip), &looked);
            sizes = probe->SizesSince();
            probe->PlacesSince();
            ASSERT_TRUE(x.Key("Return") && Eventually([&] { return !probe->KeyboardHeldElsewhere(); }));
        }
        // Some window managers tell the window of their move only once it is over (openbox): the
        // sizes it was seen at count too, and it was seen.
        sizes.insert(sizes.end(), looked.begin(), looked.end());
        ASSERT_FALSE(looked.empty()) << what << ": the window was not looked at while held";
        EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end(), [&](QSize s) { return s == from.size(); }))
            << what << ": resized while the window manager held it: " << Text(sizes);
        ASSERT_EQ(MonitorOf(held), monitor) << what << ": the window manager left it at " << Text(held);
        const QPoint pointer = probe->PointerAt().value_or(QPoint());
        const QRect expected = Expected(monitor, held, pointer);
        QRect stands;
        EXPECT_TRUE(Eventually([&] {
            stands = x.Geometry(main);
            return Near(stands.size(), expected.size(), 1) && Near(stands.topLeft(), expected.topLeft(), 3);
        })) << what << ": the window stands " << Text(stands) << ", not " << Text(expected) << " (held " << Text(held) << ", the pointer at "
            << pointer.x() << "," << pointer.y() << ")";
        ExpectPlacedOnce(held, stands, what);
        ExpectStays(stands, what);
    }
};

TEST_P(WindowManagersOwnMove, TheWindowTakesTheSizeOfTheMonitorItIsLeftOnOnceTheWindowManagerLetsGo)
{
    MoveOnto(1, By::Modifier, "dragged with the modifier onto M2");
    MoveOnto(0, By::Modifier, "dragged with the modifier back onto M1");
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManagersOwnMove,
                         ::testing::Values(kMetacitySideBySide, kXfwmSideBySide, kOpenboxSideBySide15, kIcewmSideBySide, kKwinStacked),
                         MonitorsName);

using KeyboardMove = WindowManagersOwnMove;
TEST_P(KeyboardMove, TheWindowTakesTheSizeOfTheMonitorItIsLeftOnOnceTheMoveEnds)
{
    MoveOnto(1, By::Keyboard, "moved by the keyboard onto M2");
    MoveOnto(0, By::Keyboard, "moved by the keyboard back onto M1");
}

const Desktop kMetacityStacked12{"MetacityStacked1and2", {"metacity", "--sm-disable", "--no-composite"}, 1, {1920, 2160}, false, true, nullptr, kStacked, "1;2"};
INSTANTIATE_TEST_SUITE_P(Desktops, KeyboardMove, ::testing::Values(kMetacitySideBySide, kMetacityStacked12), MonitorsName);

// kwin's move from its window menu, which holds the pointer alone on a window of input alone.
using MenuMove = WindowManagersOwnMove;
TEST_P(MenuMove, TheWindowTakesTheSizeOfTheMonitorItIsLeftOnOnceTheMoveEnds)
{
    MoveOnto(1, By::Menu, "moved from the window menu onto M2");
    MoveOnto(0, By::Menu, "moved from the window menu back onto M1");
}

INSTANTIATE_TEST_SUITE_P(Desktops, MenuMove, ::testing::Values(kKwinSide15), MonitorsName);

// A program too busy to read the release at once (stopped once the window manager moved the
// window onto the other monitor, and going on once the user let go and moved the mouse on with
// no button held): the drop is where the button came up, not where the pointer went after, and
// the release is not lost for the motion read with it.
using BusyAtTheDrop = TwoMonitors;
TEST_P(BusyAtTheDrop, TheDropIsWhereTheButtonCameUp)
{
    for (const int onto : {1, 0}) {
        const std::string what = onto ? "onto M2" : "back onto M1";
        const QRect from = x.Geometry(main);
        const qreal ratio = from.width() / qreal(CMainFrame::kWidth);
        const QPoint grip = from.topLeft() + (QPointF(EmptyTitleStripPoint()) * ratio).toPoint();
        const QPointF inWindow = QPointF(grip - from.topLeft()) / ratio;
        const QPoint by = GetParam().monitors[std::size_t(onto)].center() - from.center();
        ASSERT_TRUE(x.Press(grip) && x.MoveThrough(grip, grip + by, 20));
        // The hand waits for the window: a window manager short of the processor takes the move
        // late, and one that reads it after the release has no move to stop.
        QRect under;
        ASSERT_TRUE(Eventually([&] {
            x.MouseTo(grip + by + QPoint(1, 0));
            x.MouseTo(grip + by);
            return Near(PressPoint(under = x.Geometry(main), inWindow), grip + by, 3);
        })) << what << ": the window manager's move did not bring the window under the pointer: it stands " << Text(under);
        const QRect held = HoldStill(grip + by);
        probe->PlacesSince();
        ASSERT_TRUE(::kill(pid_t(program.Pid()), SIGSTOP) == 0);
        const bool released = x.Release() && PointerLetGo() && x.MoveThrough(grip + by, grip + by + QPoint(-300, 150), 20);
        ::kill(pid_t(program.Pid()), SIGCONT);
        ASSERT_TRUE(released) << what << ": the release and the motion after it could not be made";
        ExpectDropped(Drop{from, from.translated(by), grip + by, inWindow, held, {}}, onto, what, 3000);
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, BusyAtTheDrop, ::testing::Values(kOpenboxSideBySide15, kKwinStacked), MonitorsName);

// A drop with the pointer on the panel, where xfwm4 holds the window below it: the button comes
// up over the panel, and the window manager's grab ends there, so the main window hears of
// neither from its own window. The window takes the fitted size of the monitor it was dropped
// on all the same, at once, not at the user's next press.
using OntoThePanel = TwoMonitors;
TEST_P(OntoThePanel, TheWindowTakesItsSizeAtTheRelease)
{
    DragOnto(1, "onto M2");
    const QRect from = x.Geometry(main);
    const QPoint grip = PressPoint(from, QPointF(EmptyTitleStripPoint()));
    const QPoint onPanel(GetParam().monitors[0].center().x(), 10);
    const std::optional<Drop> drop = DragBy(onPanel - grip);
    ASSERT_TRUE(drop && drop->held) << "the drag could not be made";
    ASSERT_FALSE(drop->held->contains(onPanel)) << "the window manager let the window under the pointer: " << Text(*drop->held);
    ExpectDropped(*drop, 0, "dropped with the pointer on the panel");
}

const Desktop kXfwmSideBySide12{"XfwmWithPanelSideBySide1and2",
                                {"dbus-run-session", "sh", "-c", "xfce4-panel & exec xfwm4 --compositor=off"},
                                1, {3840, 1080}, true, true, nullptr, kSideBySide, "1;2", 29};
INSTANTIATE_TEST_SUITE_P(Desktops, OntoThePanel, ::testing::Values(kXfwmSideBySide12), MonitorsName);

}  // namespace

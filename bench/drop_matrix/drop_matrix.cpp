// The drop matrix: a measuring program beside the benchmarks, not a test. It drives the program on
// X desktops of its own as a user does (tests/app/XDesktop.h, what the window-manager tests stand
// on too) and prints what the window did, one line per drag, for comparing two builds side by
// side (drop_matrix.sh beside it runs it against both and sums the lines up). It judges nothing it
// measures: a case fails only where its desktop does not come up.
//
//   drop_matrix [--list] [FILTER]
//
// runs the cases whose names FILTER matches (all without one), one after the other, or with
// --list names them, one a line. FILTER is of case names: patterns separated by ':', '*' for any
// text and '?' for one character, and after a '-' patterns of cases left out
// ('Matrix/*/Openbox*:Moves/*', '*-Edge/*'). The build's label on every line is ZK_MATRIX_LABEL's
// ("built" by default); ZK_TEST_PROGRAM names the program to drive (by default the zk470 of this
// build). Each case starts its own Xvfb, window manager and program, so that several processes may
// run at once. It exits with 0 when every case selected was measured or skipped (its window
// manager not installed), 1 when one failed (a FAIL line says why), 2 on a wrong command line.
//
// Matrix/Drops: two monitors side by side or stacked, at four pairs of factors, under eight window
// managers (or none): five title drags onto the second monitor's centre and five back, alternating.
// Edge/PastTheRightEdge: one monitor at the scale 1 and fitted at 2; drags of 200 x 40 that take
// the window past the screen's right edge, held still before the release, released at once, and
// one jump held still. Moves/AltDrags and Moves/KeyboardMoves: the window manager's own moves
// across the monitors (with its modifier held, and after Alt+F7), and what the window manager
// tells the program's window of meanwhile (crossings and focus changes with their modes).
//
// Each line starts with its kind (DROP, EDGE, WMMOVE, SURVEY, SKIP, NOTE, FAIL) followed by
// key=value fields without spaces. Geometries are WxH@x,y of the window's client area on the root
// window, as xwininfo gives it; times are ms from the release (or from the end of a window
// manager's move).
#include "tests/app/XDesktop.h"

#include <QApplication>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xtest.h>

namespace {

using namespace xdesktop;
using Clock = std::chrono::steady_clock;

// How often the window's geometry is read, and for how long after a release.
constexpr int kSampleMs = 50;
constexpr int kAfterMs = 10000;

std::string Label() { return qEnvironmentVariable("ZK_MATRIX_LABEL", QStringLiteral("built")).toStdString(); }

std::string Geo(const QRect &r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "@" + std::to_string(r.x()) + "," + std::to_string(r.y());
}
std::string Size(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// One result line, printed whole when it goes out of scope: its kind, the build's label, then the
// fields in the order given.
class Line {
public:
    explicit Line(const char *kind) { m_text << kind << " build=" << Label(); }
    ~Line() { std::cout << m_text.str() << std::endl; }
    template <class T>
    Line &operator()(const char *key, const T &value)
    {
        m_text << ' ' << key << '=' << value;
        return *this;
    }

private:
    std::ostringstream m_text;
};

// A window's client area on the root window, as xwininfo reckons it: its place translated to the
// root, less its X border; invalid when the window is gone.
QRect ClientGeometry(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    const auto geometry = xcb_get_geometry(c, window);
    const auto translated = xcb_translate_coordinates(c, window, root, 0, 0);
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, geometry, nullptr);
    xcb_translate_coordinates_reply_t *t = xcb_translate_coordinates_reply(c, translated, nullptr);
    const QRect r = g && t ? QRect(t->dst_x - g->border_width, t->dst_y - g->border_width, g->width, g->height) : QRect();
    std::free(g);
    std::free(t);
    return r;
}

xcb_window_t RootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The mouse as a hand moves it, by the X server's test extension from a connection of its own:
// each motion and button goes out at once, so that steps keep their time.
class Hand {
public:
    explicit Hand(const QString &display) : m_c(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_c))
            m_root = RootOf(m_c);
    }
    ~Hand() { xcb_disconnect(m_c); }
    Hand(const Hand &) = delete;
    Hand &operator=(const Hand &) = delete;
    bool Ok() const { return m_root != XCB_NONE; }

    void MoveTo(QPoint p) { Fake(XCB_MOTION_NOTIFY, 0, p); }
    void Press() { Fake(XCB_BUTTON_PRESS, 1); }
    void Release() { Fake(XCB_BUTTON_RELEASE, 1); }
    // From `from` to `to` in steps of `step` pixels (along the longer axis), one every 10 ms; in
    // one jump when `step` is 0.
    void MoveThrough(QPoint from, QPoint to, int step)
    {
        const QPoint by = to - from;
        const int n = step > 0 ? std::max(1, std::max(std::abs(by.x()), std::abs(by.y())) / step) : 1;
        Clock::time_point next = Clock::now();
        for (int i = 1; i <= n; ++i) {
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
            MoveTo(from + by * i / n);
        }
    }
    QPoint Pointer()
    {
        auto *r = xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, m_root), nullptr);
        const QPoint at = r ? QPoint(r->root_x, r->root_y) : QPoint();
        std::free(r);
        return at;
    }
    QRect Geometry(qulonglong window) { return ClientGeometry(m_c, m_root, xcb_window_t(window)); }
    // The mouse stirs by a pixel and comes back at `at` (a window manager's move follows the
    // pointer's motions, and a hand never holds quite still) until the window has stood still for
    // a second, or at most `limitMs`.
    void HoldStill(qulonglong window, QPoint at, int limitMs = 20000)
    {
        QRect held = Geometry(window);
        QElapsedTimer still, all;
        still.start();
        all.start();
        while (still.elapsed() < 1000 && all.elapsed() < limitMs) {
            MoveTo(at + QPoint(1, 0));
            MoveTo(at);
            QThread::msleep(40);
            if (const QRect now = Geometry(window); now != held) {
                held = now;
                still.start();
            }
        }
    }

private:
    void Fake(uint8_t type, uint8_t detail, QPoint at = {})
    {
        xcb_test_fake_input(m_c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE, int16_t(at.x()),
                            int16_t(at.y()), 0);
        xcb_flush(m_c);
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root = XCB_NONE;
};

// What the window's client was told and where it stood, from a connection and a thread of their
// own: its geometry every 50 ms, and every ConfigureNotify, crossing and focus change that the X
// server sends to the client window and to the window manager's windows around it, each with the
// time it came (ms since the recorder started).
class Recorder {
public:
    struct Sample {
        double t;
        QRect r;
    };
    struct Event {
        double t;
        uint8_t type;
        bool sent;  // sent by a client (a window manager's synthetic ConfigureNotify), not the server's
        bool client;  // to the client window, else to a window manager's window around it
        QRect r;  // ConfigureNotify: as given (to its parent for the server's own, the root for a synthetic one)
        uint8_t mode, detail;  // crossings and focus changes
    };

    Recorder(const QString &display, qulonglong client)
        : m_c(xcb_connect(display.toLocal8Bit().constData(), nullptr)), m_client(xcb_window_t(client))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_root = RootOf(m_c);
        m_start = Clock::now();
        Watch();
        m_thread = std::thread([this] { Run(); });
    }
    ~Recorder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_c);
    }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    bool Ok() const { return m_root != XCB_NONE; }

    double Now() const { return std::chrono::duration<double, std::milli>(Clock::now() - m_start).count(); }
    // The events of the client and of every window between it and the root (a window manager's
    // frame may change, as kwin's does): asked again before each drag.
    void Watch()
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                              XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_window_t w = m_client;
        for (int depth = 0; w != XCB_NONE && w != m_root && depth < 8; ++depth) {
            xcb_change_window_attributes(m_c, w, XCB_CW_EVENT_MASK, &mask);
            auto *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr);
            w = tree ? tree->parent : XCB_NONE;
            std::free(tree);
        }
        xcb_flush(m_c);
    }
    std::vector<Sample> Samples(double from, double to) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Sample> out;
        for (const Sample &s : m_samples)
            if (s.t >= from && s.t <= to)
                out.push_back(s);
        return out;
    }
    std::vector<Event> Events(double from, double to) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Event> out;
        for (const Event &e : m_events)
            if (e.t >= from && e.t <= to)
                out.push_back(e);
        return out;
    }
    // Waits until the recorder's clock reads `t`.
    void Until(double t) const
    {
        const double wait = t - Now();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
    }

private:
    void Run()
    {
        double next = 0;
        while (!m_stop) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                Take(e);
                std::free(e);
            }
            if (Now() >= next) {
                const double t = Now();
                const QRect r = ClientGeometry(m_c, m_root, m_client);
                if (r.isValid()) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_samples.push_back({t, r});
                }
                next += kSampleMs;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Take(const xcb_generic_event_t *e)
    {
        Event event{Now(), uint8_t(e->response_type & 0x7f), bool(e->response_type & 0x80), false, {}, 0, 0};
        switch (event.type) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto *c = reinterpret_cast<const xcb_configure_notify_event_t *>(e);
            if (c->event != c->window)
                return;  // a child's, told to its parent
            event.client = c->window == m_client;
            event.r = QRect(c->x, c->y, c->width, c->height);
            break;
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            const auto *c = reinterpret_cast<const xcb_enter_notify_event_t *>(e);
            event.client = c->event == m_client;
            event.mode = c->mode;
            event.detail = c->detail;
            break;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto *f = reinterpret_cast<const xcb_focus_in_event_t *>(e);
            event.client = f->event == m_client;
            event.mode = f->mode;
            event.detail = f->detail;
            break;
        }
        default:
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }

    xcb_connection_t *m_c;
    xcb_window_t m_client;
    xcb_window_t m_root = XCB_NONE;
    Clock::time_point m_start;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
    std::vector<Event> m_events;
};

// A drag as made: its times on the recorder's clock, and the window and the pointer then.
struct Drag {
    double pressed = 0, moving = 0, released = 0;  // the press (or the move's start), the first motion, the release
    QRect from, atRelease;
    QPoint grip;  // the press point (screen pixels)
    QPointF gripOwn;  // the press point in the window's own pixels
    QPoint pointer;  // where the pointer was at the release
};

QPointF OwnPoint(const QRect &window, QPoint at) { return QPointF(at - window.topLeft()) * CMainFrame::kWidth / window.width(); }
// The press point of a window that stands at `r`, at the ratio of its size there.
QPoint PressPointOf(const QRect &r, QPointF own) { return r.topLeft() + (own * r.width() / CMainFrame::kWidth).toPoint(); }
int Distance(QPoint a, QPoint b) { return int(std::lround(std::hypot(a.x() - b.x(), a.y() - b.y()))); }

// Pressed at `grip`, moved to `to` in steps of `step` pixels every 10 ms (one jump for 0), held
// until the window is still for a second (with `hold`), and released. The caller holds the
// modifier of a window manager's move.
Drag MakeDrag(Hand &hand, Recorder &recorder, qulonglong window, QPoint grip, QPoint to, int step, bool hold)
{
    recorder.Watch();
    Drag d;
    d.from = hand.Geometry(window);
    d.grip = grip;
    d.gripOwn = OwnPoint(d.from, grip);
    hand.MoveTo(grip);
    QThread::msleep(100);
    d.pressed = recorder.Now();
    hand.Press();
    QThread::msleep(20);
    d.moving = recorder.Now();
    hand.MoveThrough(grip, to, step);
    if (hold)
        hand.HoldStill(window, to);
    d.pointer = hand.Pointer();
    d.atRelease = hand.Geometry(window);
    d.released = recorder.Now();
    hand.Release();
    return d;
}

// What the window did after the release (or the end of a window manager's move).
struct After {
    int changes = 0;  // geometry changes, a nudge of 3 pixels or less in place with no size change not counted
    int merged = 0;  // the same, changes within 60 ms of the one before taken as one
    std::string sequence;  // each geometry the samples saw, with its time
    QRect final;
    std::string configures;  // the ConfigureNotify events of the client, with their times
};
After AfterRelease(const Recorder &recorder, const Drag &d, double end)
{
    After a;
    QRect counted = d.atRelease, previous = d.atRelease;
    double lastChange = -1e9;
    for (const Recorder::Sample &s : recorder.Samples(d.released, end)) {
        const int t = int(std::lround(s.t - d.released));
        if (s.r != previous)
            a.sequence += (a.sequence.empty() ? "" : ";") + Geo(s.r) + "+" + std::to_string(t) + "ms";
        previous = s.r;
        const QPoint moved = s.r.topLeft() - counted.topLeft();
        if (s.r.size() != counted.size() || std::abs(moved.x()) > 3 || std::abs(moved.y()) > 3) {
            ++a.changes;
            if (s.t - lastChange > 60)
                ++a.merged;
            lastChange = s.t;
            counted = s.r;
        }
    }
    a.final = previous;
    for (const Recorder::Event &e : recorder.Events(d.released, end))
        if (e.type == XCB_CONFIGURE_NOTIFY && e.client)
            a.configures += (a.configures.empty() ? "" : ";") + std::string(e.sent ? "s" : "r") + Geo(e.r) + "+" +
                            std::to_string(int(std::lround(e.t - d.released))) + "ms";
    if (a.sequence.empty())
        a.sequence = "-";
    if (a.configures.empty())
        a.configures = "-";
    return a;
}

// The sizes the window took from the press to the release: as sampled, and as its client was told
// (each ConfigureNotify, however short-lived the size).
std::vector<QSize> HeldSizes(const Recorder &recorder, const Drag &d)
{
    std::vector<QSize> sizes{d.from.size()};
    const auto add = [&](QSize s) {
        if (std::find(sizes.begin(), sizes.end(), s) == sizes.end())
            sizes.push_back(s);
    };
    for (const Recorder::Sample &s : recorder.Samples(d.pressed, d.released))
        add(s.r.size());
    for (const Recorder::Event &e : recorder.Events(d.pressed, d.released))
        if (e.type == XCB_CONFIGURE_NOTIFY && e.client)
            add(e.r.size());
    return sizes;
}
std::string SizesText(const std::vector<QSize> &sizes)
{
    std::string text;
    for (QSize s : sizes)
        text += (text.empty() ? "" : ";") + Size(s);
    return text;
}

// The window managers of the cases, as the window-manager tests start them.
struct Wm {
    const char *key;  // on the result lines
    const char *title;  // in the case's name
    QStringList command;
    const char *program;  // the one that must be installed
    bool panel = false;
    bool ewmh = true;
    int keptOnFirst = 0;
    // The modifier of its move by the mouse, in the order tried (xdotool's key names): metacity
    // and mutter take GNOME's default, Super. A modifier that a window manager does not take
    // gives the program a press on the window's middle.
    QStringList modifiers = {"alt", "super"};
};
const Wm kOpenbox{"openbox", "Openbox", {"openbox", "--sm-disable"}, "openbox"};
const Wm kMetacity{"metacity", "Metacity", {"metacity", "--sm-disable", "--no-composite"}, "metacity", false, true, 0, {"super", "alt"}};
const Wm kMutter{"mutter", "Mutter", {"dbus-run-session", "mutter", "--x11", "--replace", "--sm-disable"}, "mutter", false, true, 0,
                 {"super", "alt"}};
// kwin takes Meta (Super), as Plasma has it.
const Wm kKwin{"kwin", "Kwin", {"dbus-run-session", "kwin_x11", "--replace"}, "kwin_x11", false, true, 0, {"super", "alt"}};
const Wm kIcewm{"icewm", "Icewm", {"icewm"}, "icewm", true};
const Wm kFluxbox{"fluxbox", "Fluxbox", {"fluxbox"}, "fluxbox"};
// xfwm4 with its panel along the first monitor's top, which it keeps 29 pixels of a window on
// (see Desktop::keptOnFirst).
const Wm kXfwm{"xfwm4", "XfwmWithPanel", {"dbus-run-session", "sh", "-c", "xfce4-panel & exec xfwm4 --compositor=off"}, "xfwm4", true,
               true, 29};
const Wm kXfwmAlone{"xfwm4", "Xfwm", {"dbus-run-session", "xfwm4", "--compositor=off"}, "xfwm4"};
const Wm kNone{"none", "None", {}, nullptr, false, false};

const char *ModeName(uint8_t type, uint8_t mode)
{
    static const char *const crossing[] = {"Normal", "Grab", "Ungrab"};
    static const char *const focus[] = {"Normal", "Grab", "Ungrab", "WhileGrabbed"};
    const bool isFocus = type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT;
    return mode < (isFocus ? 4 : 3) ? (isFocus ? focus : crossing)[mode] : "?";
}
const char *DetailName(uint8_t detail)
{
    static const char *const names[] = {"Ancestor", "Virtual", "Inferior", "Nonlinear", "NonlinearVirtual", "Pointer", "PointerRoot", "None"};
    return detail < 8 ? names[detail] : "?";
}
const char *EventName(uint8_t type)
{
    switch (type) {
    case XCB_ENTER_NOTIFY: return "Enter";
    case XCB_LEAVE_NOTIFY: return "Leave";
    case XCB_FOCUS_IN: return "FocusIn";
    case XCB_FOCUS_OUT: return "FocusOut";
    default: return "?";
    }
}

// ---- The cases.

const char *Keep(const std::string &text)
{
    static std::deque<std::string> kept;
    kept.push_back(text);
    return kept.back().c_str();
}
std::string FactorsTitle(const char *factors)
{
    QString t = QString::fromLatin1(factors);
    return t.replace(QLatin1String("1.5"), QLatin1String("1point5")).replace(QLatin1Char(';'), QLatin1String("and")).toStdString();
}
Desktop TwoMonitorDesktop(const Wm &wm, bool stacked, const char *factors)
{
    const std::string name = std::string(wm.title) + (stacked ? "Stacked" : "SideBySide") + FactorsTitle(factors);
    return Desktop{Keep(name), wm.command, 1, stacked ? QSize(1920, 2160) : QSize(3840, 1080), wm.panel, wm.ewmh, nullptr,
                   stacked ? kStacked : kSideBySide, factors, wm.keptOnFirst};
}

// Why a case could not be measured; nothing when it was.
using Outcome = std::optional<std::string>;
class Measure;

// A case: its name on the command line (its kind's, then its desktop's), what its lines name it by,
// the desktop it starts and what it measures there.
struct Case {
    std::string name;
    const Wm *wm;
    std::string layout;  // side, stacked, one
    std::string factors;  // the monitors' factors, or the one screen's scale
    Desktop desktop;
    bool onMonitors;  // the program on the desktop's monitors at their factors, else on its one screen at its scale
    Outcome (Measure::*run)();
};

// The program on a case's desktop, and the measures of the case.
class Measure : public ProgramOnDesktop {
public:
    explicit Measure(const Case &c) : m_case(c) {}

    // ---- Title drags onto the other monitor and back.

    // Five drops onto M2's centre and five back onto M1's, alternating: a title-strip drag in
    // steps of 20 pixels every 10 ms, held until the window is still for a second, released, and
    // watched for ten seconds.
    Outcome FiveThereAndFiveBack()
    {
        Hand hand(x.Display());
        Recorder recorder(x.Display(), main);
        if (!hand.Ok() || !recorder.Ok())
            return "no connection to the X server";
        const auto &monitors = m_case.desktop.monitors;
        for (int i = 0; i < 10; ++i) {
            const int onto = i % 2 == 0 ? 1 : 0;
            const QRect from = hand.Geometry(main);
            const QPoint grip = from.topLeft() + (QPointF(EmptyTitleStripPoint()) * from.width() / CMainFrame::kWidth).toPoint();
            const Drag d = MakeDrag(hand, recorder, main, grip, grip + monitors[std::size_t(onto)].center() - from.center(), 20, true);
            recorder.Until(d.released + kAfterMs);
            const After a = AfterRelease(recorder, d, d.released + kAfterMs);
            const std::vector<QSize> held = HeldSizes(recorder, d);
            // The window as pressed, its press point under the pointer at the release, and where it
            // must end for that: as the two-monitor tests judge a drop.
            const QRect pressed = d.from.translated(d.pointer - d.grip);
            const int monitor = MonitorOrNearest(pressed);
            const QRect expected = KeptOnFirst(Expected(monitor, pressed, d.pointer));
            const bool right = Near(a.final.size(), expected.size(), 1) && Near(a.final.topLeft(), expected.topLeft(), 3);
            Line("DROP")("wm", m_case.wm->key)("layout", m_case.layout)("factors", m_case.factors)("dir", onto == 1 ? "there" : "back")(
                "idx", i / 2)("changes", a.changes)("merged", a.merged)("seq", a.sequence)("heldSizes", held.size())(
                "heldSizeList", SizesText(held))("from", Geo(d.from))("atRelease", Geo(d.atRelease))("final", Geo(a.final))(
                "expected", Geo(expected))("right", right ? "yes" : "no")("dist", Distance(PressPointOf(a.final, d.gripOwn), d.pointer))(
                "configures", a.configures);
        }
        return std::nullopt;
    }

    // ---- Drags past the right edge of one monitor.

    // Placed by another program with its right edge 100 pixels inside the screen's, the window is
    // dragged by 200 x 40: in steps held still a second before the release, in steps released at
    // once, and in one jump held still; four drags of each kind.
    Outcome DragsOf200By40()
    {
        Hand hand(x.Display());
        Recorder recorder(x.Display(), main);
        if (!hand.Ok() || !recorder.Ok())
            return "no connection to the X server";
        const QSize screen = m_case.desktop.screen;
        const int top = hand.Geometry(main).y();
        const struct {
            const char *kind;
            int step;
            bool hold;
        } kinds[] = {{"held", 20, true}, {"released", 20, false}, {"jump", 0, true}};
        for (const auto &kind : kinds) {
            for (int i = 0; i < 4; ++i) {
                const QSize size = hand.Geometry(main).size();
                const QPoint place(screen.width() - 100 - size.width(), top);
                x.Xdotool({"windowmove", QString::number(main), QString::number(place.x()), QString::number(place.y())});
                Eventually([&] { return hand.Geometry(main).topLeft() == place; }, 3000);
                QThread::msleep(500);
                const QRect from = hand.Geometry(main);
                const QPoint grip = from.topLeft() + (QPointF(EmptyTitleStripPoint()) * from.width() / CMainFrame::kWidth).toPoint();
                const Drag d = MakeDrag(hand, recorder, main, grip, grip + QPoint(200, 40), kind.step, kind.hold);
                recorder.Until(d.released + kAfterMs);
                const After a = AfterRelease(recorder, d, d.released + kAfterMs);
                Line("EDGE")("wm", m_case.wm->key)("scale", m_case.factors)("kind", kind.kind)("idx", i)("changes", a.changes)(
                    "merged", a.merged)("seq", a.sequence)("from", Geo(d.from))("atRelease", Geo(d.atRelease))("final", Geo(a.final))(
                    "dist", Distance(PressPointOf(a.final, d.gripOwn), d.pointer))("configures", a.configures);
            }
        }
        return std::nullopt;
    }

    // ---- The window manager's own moves across the monitors.

    // The window manager's move with its modifier held: pressed on the window's middle, moved in
    // steps of 20 pixels every 10 ms onto the other monitor's centre, held still a second and
    // released; there and back twice. The first modifier that moves the window is kept.
    Outcome AltDrags()
    {
        Hand hand(x.Display());
        Recorder recorder(x.Display(), main);
        if (!hand.Ok() || !recorder.Ok())
            return "no connection to the X server";
        const auto &monitors = m_case.desktop.monitors;
        QStringList modifiers = m_case.wm->modifiers;
        for (int i = 0; i < 4;) {
            if (modifiers.isEmpty()) {
                Line("NOTE")("case", m_case.desktop.name)("wm", m_case.wm->key)("kind", "alt")("note", "no-modifier-moves-the-window");
                return std::nullopt;
            }
            const int onto = i % 2 == 0 ? 1 : 0;
            const QRect from = hand.Geometry(main);
            const QPoint grip = from.center();
            const double start = recorder.Now();
            x.Xdotool({"keydown", modifiers.first()});
            QThread::msleep(100);
            const Drag d = MakeDrag(hand, recorder, main, grip, grip + monitors[std::size_t(onto)].center() - from.center(), 20, true);
            QThread::msleep(100);
            x.Xdotool({"keyup", modifiers.first()});
            if (!Moved(d)) {
                Line("WMMOVE")("wm", m_case.wm->key)("kind", "alt")("layout", m_case.layout)("factors", m_case.factors)("idx", i)(
                    "dir", onto == 1 ? "there" : "back")("took", "no:" + modifiers.first().toStdString());
                modifiers.removeFirst();
                QThread::msleep(1000);
                continue;
            }
            Survey(recorder, "alt", i, start, d);
            Report(recorder, "alt", i, onto == 1 ? "there" : "back", modifiers.first().toStdString(), d);
            ++i;
        }
        return std::nullopt;
    }

    // The window manager's keyboard move: Alt+F7 to the active window, the mouse in steps of 20
    // pixels every 10 ms from where the window manager put it by the way to the other monitor's
    // centre (or the arrow keys, where the mouse does not move the window), held still a second,
    // and Return; there and back twice.
    Outcome KeyboardMoves()
    {
        Hand hand(x.Display());
        Recorder recorder(x.Display(), main);
        if (!hand.Ok() || !recorder.Ok())
            return "no connection to the X server";
        const auto &monitors = m_case.desktop.monitors;
        const bool stacked = monitors[1].y() > monitors[0].y();
        for (int i = 0; i < 4; ++i) {
            const int onto = i % 2 == 0 ? 1 : 0;
            const char *dir = onto == 1 ? "there" : "back";
            recorder.Watch();
            Drag d;
            d.from = hand.Geometry(main);
            const QPoint by = monitors[std::size_t(onto)].center() - d.from.center();
            d.pressed = recorder.Now();
            // The window managers that take Alt+F7 hold the keyboard for their move (metacity,
            // mutter, xfwm4); mutter now and then lets the first Alt+F7 pass, so it is tried three
            // times. Whether the move was taken shows in the window's moving.
            bool grabbed = false;
            int tries = 0;
            while (!grabbed && tries < 3) {
                ++tries;
                grabbed = KeyTo(main, "alt+F7") && Eventually([&] { return probe->KeyboardHeldElsewhere(); }, 1500);
            }
            QThread::msleep(200);
            // The grabbed point: where the pointer is on the window now (the window manager may have
            // put it on the window's middle).
            d.grip = hand.Pointer();
            d.gripOwn = OwnPoint(d.from, d.grip);
            d.moving = recorder.Now();
            hand.MoveThrough(d.grip, d.grip + by, 20);
            std::string took = "mouse";
            if ((hand.Geometry(main).center() - d.from.center()).manhattanLength() < 50) {
                // Ten pixels an arrow, as metacity moves.
                took = "keys";
                const int n = std::max(std::abs(by.x()), std::abs(by.y())) / 10;
                QStringList keys{"key", "--delay", "20"};
                for (int k = 0; k < n; ++k)
                    keys << (stacked ? (by.y() > 0 ? "Down" : "Up") : (by.x() > 0 ? "Right" : "Left"));
                x.Xdotool(keys);
            }
            hand.HoldStill(main, d.grip + by);
            d.pointer = hand.Pointer();
            d.atRelease = hand.Geometry(main);
            d.released = recorder.Now();
            x.Key("Return");
            if (!Moved(d))
                took = "no:" + took;
            took += (grabbed ? ",keyboard-held,tries:" : ",keyboard-free,tries:") + std::to_string(tries);
            Survey(recorder, "keyboard", i, d.pressed, d);
            Report(recorder, "keyboard", i, dir, took, d);
            if (took.rfind("no:", 0) == 0)
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    // The monitor that holds a rectangle's centre; where none does, the nearest.
    int MonitorOrNearest(const QRect &r) const
    {
        const int on = MonitorOf(r);
        if (on >= 0)
            return on;
        const auto &monitors = m_case.desktop.monitors;
        int nearest = 0;
        for (std::size_t i = 1; i < monitors.size(); ++i)
            if ((monitors[i].center() - r.center()).manhattanLength() < (monitors[std::size_t(nearest)].center() - r.center()).manhattanLength())
                nearest = int(i);
        return nearest;
    }
    // Where a window manager that knows the first monitor alone lets the window stand where the
    // second is below the first: no lower than keeps `keptOnFirst` pixels of it on the first
    // (Allowed keeps them at the side).
    QRect KeptOnFirst(QRect r) const
    {
        const Desktop &desktop = m_case.desktop;
        const QRect first = desktop.monitors.front();
        if (desktop.keptOnFirst > 0 && desktop.monitors[1].top() > first.top())
            r.moveTop(std::min(r.top(), first.bottom() + 1 - desktop.keptOnFirst));
        return r;
    }
    // A SURVEY line: the crossings and focus changes told to the client window (c) and to the
    // window manager's windows around it (f) from `from` to a second after the move's end, each
    // with its phase (begin: before the first motion; during; end: after the release or Return),
    // and the ConfigureNotify events of the client while the move went on.
    void Survey(const Recorder &recorder, const char *kind, int idx, double from, const Drag &d)
    {
        std::string events;
        std::string last;
        int told = 0, real = 0;
        for (const Recorder::Event &e : recorder.Events(from, d.released + 1000)) {
            if (e.type == XCB_CONFIGURE_NOTIFY) {
                if (e.client && e.t < d.released)
                    ++(e.sent ? told : real);
                continue;
            }
            const char *phase = e.t < d.moving ? "begin" : e.t < d.released ? "during" : "end";
            const std::string text = std::string(phase) + ":" + (e.client ? "c" : "f") + ":" + EventName(e.type) + "(" +
                                     ModeName(e.type, e.mode) + "," + DetailName(e.detail) + ")";
            if (text == last)
                continue;
            last = text;
            events += (events.empty() ? "" : ";") + text + "@" + std::to_string(int(std::lround(e.t - d.released))) + "ms";
        }
        Line("SURVEY")("wm", m_case.wm->key)("kind", kind)("layout", m_case.layout)("factors", m_case.factors)("idx", idx)(
            "configuresHeld", "sent:" + std::to_string(told) + ",real:" + std::to_string(real))("events", events.empty() ? "-" : events);
    }
    // A WMMOVE line for a move that ended at `d.released`, once the window was watched for ten
    // seconds after it.
    void Report(Recorder &recorder, const char *kind, int idx, const char *dir, const std::string &took, const Drag &d)
    {
        recorder.Until(d.released + kAfterMs);
        const After a = AfterRelease(recorder, d, d.released + kAfterMs);
        const std::vector<QSize> held = HeldSizes(recorder, d);
        const int on = MonitorOf(a.final);
        const bool right = on >= 0 && Available(on).contains(a.final) && Near(a.final.size(), Fitted(on), 1);
        Line("WMMOVE")("wm", m_case.wm->key)("kind", kind)("layout", m_case.layout)("factors", m_case.factors)("idx", idx)("dir", dir)(
            "took", took)("heldSizes", held.size())("heldSizeList", SizesText(held))("changes", a.changes)("merged", a.merged)(
            "seq", a.sequence)("from", Geo(d.from))("atRelease", Geo(d.atRelease))("final", Geo(a.final))("right", right ? "yes" : "no")(
            "dist", Distance(PressPointOf(a.final, d.gripOwn), d.pointer))("configures", a.configures);
    }
    static bool Moved(const Drag &d) { return (d.atRelease.center() - d.from.center()).manhattanLength() > 50; }

    const Case &m_case;
};

// Every case, in the order they run.
std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    const auto onMonitors = [&](const char *kind, const Wm &wm, bool stacked, const char *factors, Outcome (Measure::*run)()) {
        const Desktop desktop = TwoMonitorDesktop(wm, stacked, factors);
        cases.push_back({std::string(kind) + "/" + desktop.name, &wm, stacked ? "stacked" : "side", factors, desktop, true, run});
    };
    for (const Wm *wm : {&kOpenbox, &kMetacity, &kMutter, &kKwin, &kIcewm, &kFluxbox, &kXfwm, &kNone})
        for (const bool stacked : {false, true})
            for (const char *factors : {"1;2", "2;1", "1;1.5", "1.5;1"})
                onMonitors("Matrix/Drops.FiveThereAndFiveBack", *wm, stacked, factors, &Measure::FiveThereAndFiveBack);
    for (const Wm *wm : {&kIcewm, &kMetacity, &kOpenbox, &kKwin, &kXfwmAlone, &kFluxbox})
        for (const int scale : {1, 2}) {
            const char *name = Keep(std::string(wm->title) + (scale == 1 ? "Scale1" : "Fitted2"));
            cases.push_back({std::string("Edge/PastTheRightEdge.DragsOf200By40/") + name, wm, "one", scale == 1 ? "1" : "2",
                             Desktop{name, wm->command, scale, {1920, 1080}, wm->panel, wm->ewmh}, false, &Measure::DragsOf200By40});
        }
    for (const Wm *wm : {&kXfwm, &kMetacity, &kMutter, &kOpenbox, &kKwin, &kIcewm, &kFluxbox})
        for (const auto &[stacked, factors] : {std::pair{false, "2;1"}, std::pair{false, "1;2"}, std::pair{true, "2;1"}})
            onMonitors("Moves/AltDrags.ThereAndBack", *wm, stacked, factors, &Measure::AltDrags);
    for (const Wm *wm : {&kMetacity, &kMutter, &kXfwm, &kKwin})
        for (const auto &[stacked, factors] : {std::pair{false, "2;1"}, std::pair{true, "2;1"}})
            onMonitors("Moves/KeyboardMoves.ThereAndBack", *wm, stacked, factors, &Measure::KeyboardMoves);
    return cases;
}

// ---- The command line.

// Whether `text` matches `pattern`, '*' standing for any text and '?' for one character.
bool Matches(const char *pattern, const char *text)
{
    if (*pattern == '\0')
        return *text == '\0';
    if (*pattern == '*')
        return Matches(pattern + 1, text) || (*text != '\0' && Matches(pattern, text + 1));
    return *text != '\0' && (*pattern == '?' || *pattern == *text) && Matches(pattern + 1, text + 1);
}
// Whether a case's name is selected by a filter: one of its patterns before a '-' (all when there
// are none) and none after it.
bool Selected(const std::string &filter, const std::string &name)
{
    const auto any = [&](const std::string &patterns) {
        std::stringstream list(patterns);
        for (std::string pattern; std::getline(list, pattern, ':');)
            if (!pattern.empty() && Matches(pattern.c_str(), name.c_str()))
                return true;
        return false;
    };
    const std::size_t minus = filter.find('-');
    const std::string positive = filter.substr(0, minus);
    return (positive.empty() || any(positive)) && (minus == std::string::npos || !any(filter.substr(minus + 1)));
}

// A FAIL line's reason: one field, its white space runs each one '_'.
std::string OneField(const std::string &text)
{
    std::string out;
    for (const char ch : text) {
        const bool space = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
        if (!space)
            out += ch;
        else if (out.empty() || out.back() != '_')
            out += '_';
    }
    return out.empty() ? "unknown" : out;
}

// The case's window manager is installed (mutter is not a package of the project's); a SKIP line
// says so where it is not.
bool Installed(const Case &c)
{
    if (!c.wm->program || !QStandardPaths::findExecutable(QString::fromLatin1(c.wm->program)).isEmpty())
        return true;
    Line("SKIP")("case", c.desktop.name)("wm", c.wm->key)("reason", std::string(c.wm->program) + "-is-not-installed");
    return false;
}

// Runs a case on a desktop of its own, ended before the next: false when it could not be measured
// (a FAIL line says why).
bool Run(const Case &c)
{
    if (!Installed(c))
        return true;
    const QString program = qEnvironmentVariable("ZK_TEST_PROGRAM", QStringLiteral(ZK_PROGRAM));
    Outcome failed;
    {
        Measure measure(c);
        QString error;
        const bool up = c.onMonitors ? measure.StartOnMonitors(c.desktop, program, error) : measure.Start(c.desktop, program, error);
        failed = up ? (measure.*c.run)() : Outcome(error.toStdString());
        measure.program.Stop();
    }
    if (failed)
        Line("FAIL")("case", c.name)("reason", OneField(*failed));
    return !failed;
}

int Usage(std::FILE *to, int status)
{
    std::fputs("usage: drop_matrix [--list] [FILTER]\n"
               "  Runs the cases FILTER selects (all without one), one line per drag on standard output;\n"
               "  --list names them instead. FILTER: patterns of case names separated by ':', '*' any text,\n"
               "  '?' one character, and after a '-' patterns of cases left out ('Matrix/*/Openbox*:Moves/*').\n"
               "  ZK_MATRIX_LABEL labels the lines (built), ZK_TEST_PROGRAM names the program (this build's).\n",
               to);
    return status;
}

}  // namespace

int main(int argc, char **argv)
{
    bool list = false;
    std::optional<std::string> filter;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list")
            list = true;
        else if (arg == "--help" || arg == "-h")
            return Usage(stdout, 0);
        else if (arg.rfind("--", 0) == 0 || filter)
            return Usage(stderr, 2);
        else
            filter = arg;
    }

    const std::vector<Case> all = AllCases();
    std::vector<const Case *> selected;
    for (const Case &c : all)
        if (!filter || Selected(*filter, c.name))
            selected.push_back(&c);
    if (selected.empty()) {
        std::fprintf(stderr, "drop_matrix: no case matches \"%s\" (drop_matrix --list names them)\n", filter->c_str());
        return 2;
    }
    if (list) {
        for (const Case *c : selected)
            std::cout << c->name << '\n';
        return 0;
    }

    // An application of its own, as the tests have one, offscreen whatever session it is started
    // from: it shows nothing.
    int qtArgc = 3;
    char arg0[] = "drop_matrix", platformOption[] = "-platform", offscreen[] = "offscreen";
    char *qtArgv[] = {arg0, platformOption, offscreen, nullptr};
    QApplication app(qtArgc, qtArgv);
    bool allMeasured = true;
    for (const Case *c : selected) {
        std::cerr << "drop_matrix: " << c->name << std::endl;
        allMeasured = Run(*c) && allMeasured;
    }
    return allMeasured ? 0 : 1;
}

#pragma once
// The window-manager tests' fixtures on the X desktop of tests/app/XDesktop.h: the program started
// on a desktop of the test's own (one screen at a scale, or monitors at their own scales), each
// thing that does not come up failing the test, and the checks the tests make of what the window
// did. Each test starts its own servers and ends them all whatever happens.
#include "tests/app/XDesktop.h"
#include "tests/platform/qt/QtTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace xdesktop {

inline void PrintTo(const Desktop &desktop, std::ostream *os)
{
    *os << desktop.windowManager.value(0, QStringLiteral("no window manager")).toStdString() << " on " << desktop.screen.width() << " x " << desktop.screen.height()
        << " at scale " << desktop.scale;
}

// The program under test (ZK_TEST_PROGRAM runs the same cases against another build of it).
inline QString ProgramUnderTest() { return qEnvironmentVariable("ZK_TEST_PROGRAM", QStringLiteral(ZK_PROGRAM)); }

// The program on a desktop of the test's own at the desktop's scale, connected to the simulated
// device, its first transfer over; and the acts and looks of the tests that use it.
class WindowManager : public ::testing::TestWithParam<Desktop>, public ProgramOnDesktop {
protected:
    void SetUp() override
    {
        QtTestApp();
        QString error;
        ASSERT_TRUE(Start(GetParam(), ProgramUnderTest(), error)) << error.toStdString();
    }
    void TearDown() override { program.Stop(); }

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
};

// Two monitors of one X screen (xrandr's monitors), each at the user's own scale
// (QT_SCREEN_SCALE_FACTORS), under a window manager or none: the program started on them, and the
// sizes and places a window must take there, and a title drag that brings it from one to the other.
class TwoMonitors : public WindowManager {
protected:
    void SetUp() override
    {
        QtTestApp();
        QString error;
        ASSERT_TRUE(StartOnMonitors(GetParam(), ProgramUnderTest(), error)) << error.toStdString();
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

    // Another program moves the window's frame to `to` (a window manager that frames it, as twm
    // does, puts it inside; one that keeps a program's window inside its work area keeps it
    // there); the window as it stands once it moved and is still.
    QRect MovedTo(QPoint to, const std::string &what)
    {
        const QRect before = x.Geometry(main);
        EXPECT_TRUE(x.Xdotool({"windowmove", QString::number(main), QString::number(to.x()), QString::number(to.y())})) << what;
        QRect stands;
        EXPECT_TRUE(Eventually([&] { return (stands = x.Geometry(main)) != before || Near(stands.topLeft(), to, 40); }))
            << what << ": the window does not move to " << to.x() << "," << to.y() << ": it stands " << Text(stands);
        return StillFrom(stands);
    }

    // The window as it stands once it has stood still for half a second, from where it stood at
    // `stands` on.
    QRect StillFrom(QRect stands)
    {
        QElapsedTimer still;
        still.start();
        Eventually([&] {
            if (const QRect now = x.Geometry(main); now != stands) {
                stands = now;
                still.start();
            }
            QThread::msleep(50);
            return still.elapsed() >= 500;
        });
        return stands;
    }

    // Each place the window came to since the last look, from `from` on, as a text.
    std::string PlacesText(const QRect &from, const std::vector<QRect> &places) const
    {
        std::string text = Text(from);
        QRect last = from;
        for (const QRect &r : places)
            if (r != last)
                text += "; " + Text(last = r);
        return text;
    }
    // Since the last look, the window went from `from` to `to` in one change at most (none where
    // the two are one): the program showed no place or size between. A window manager that takes
    // one request of size and place may tell of steps of its own in it, all at once (kwin: the
    // size where the window stood, then the place); what the program must never show is a move at
    // the old size before the new one (by more than the 3 pixels of a window manager's own
    // notice), a size that is neither, or another size after the new one.
    void ExpectPlacedOnce(const QRect &from, const QRect &to, const std::string &what)
    {
        const std::vector<QRect> places = probe->PlacesSince();
        const std::vector<QSize> sizes = probe->SizesSince();
        int moves = 0;
        QRect last = from;
        for (const QRect &r : places) {
            moves += r.size() == from.size() && (r.topLeft() - last.topLeft()).manhattanLength() > 3;
            last = r;
        }
        const auto reached = std::find(sizes.begin(), sizes.end(), to.size());
        const bool sizeAfter = std::any_of(reached, sizes.end(), [&](QSize size) { return size != to.size(); });
        const bool between = std::any_of(sizes.begin(), sizes.end(), [&](QSize size) { return size != from.size() && size != to.size(); });
        const bool resized = from.size() != to.size();
        EXPECT_TRUE((resized ? moves == 0 : moves <= (from == to ? 0 : 1)) && !sizeAfter && !between)
            << what << ": the window went " << PlacesText(from, places) << " (sizes " << Text(sizes) << ")";
    }

    struct Drop {
        QRect from;      // the window when pressed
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
        Drop drop{from, from.translated(path.back()), to, QPointF(grip - from.topLeft()) / ratio, std::nullopt, {}};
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
        drop.held = HoldStill(to);
        drop.sizes = probe->SizesSince();
        probe->PlacesSince();
        if (!x.Release() || (managed && !PointerLetGo()))
            return std::nullopt;
        return drop;
    }
    std::optional<Drop> DragBy(QPoint by, int step = 20) { return DragThrough({by}, step); }
    // The mouse, its button held, stays at `at` until the window has been still for a second (a
    // window manager's move follows the pointer's motions: the mouse stirs by a pixel); the window
    // as it stands then. `seen` gets each size the window was seen at meanwhile.
    QRect HoldStill(QPoint at, std::vector<QSize> *seen = nullptr)
    {
        QRect held = x.Geometry(main);
        QElapsedTimer still;
        still.start();
        Eventually([&] {
            x.MouseTo(at + QPoint(1, 0));
            x.MouseTo(at);
            const QRect now = x.Geometry(main);
            if (seen)
                seen->push_back(now.size());
            if (now != held) {
                held = now;
                still.start();
            }
            return still.elapsed() >= 1000;
        });
        return held;
    }
    // The drop settles: the window at the fitted size of a monitor (`monitor`, where given), wholly
    // on its available area, the press point under the pointer as near as that allows; and it
    // stays so for `stays` ms. While the button was held the window kept its size, and the view's
    // own drag (no window manager) the press point under the pointer. The window as it stands then.
    QRect ExpectDropped(const Drop &drop, int monitor, const std::string &what, int stays = 10000)
    {
        if (drop.held && GetParam().windowManager.isEmpty()) {
            const QPoint press = PressPoint(*drop.held, drop.grip);
            EXPECT_TRUE(Near(press, drop.pointer, 3)) << what << ": held at " << Text(*drop.held) << ", the press point at " << press.x()
                                                      << "," << press.y() << ", the pointer at " << drop.pointer.x() << ","
                                                      << drop.pointer.y();
        }
        if (drop.held) {
            std::vector<QSize> others = drop.sizes;
            others.erase(std::remove(others.begin(), others.end(), drop.pressed.size()), others.end());
            EXPECT_TRUE(others.empty()) << what << ": pressed at " << Text(drop.pressed) << ", the window was resized while the button was held: "
                                        << Text(drop.sizes);
        }
        // Where the window manager's move brought the window onto a monitor of the ratio it was
        // pressed at (it stands at the size it was pressed at), it stays where the move left it.
        QRect stands, expected;
        const bool settled = Eventually([&] {
            stands = x.Geometry(main);
            const int on = MonitorOf(stands);
            expected = Expected(monitor < 0 ? on : monitor, drop.pressed, drop.pointer);
            const bool movedThere = drop.held && drop.held->size() == drop.from.size() && drop.held->topLeft() != drop.from.topLeft() &&
                                    MonitorOf(drop.pressed) == on && MonitorOf(*drop.held) == on && Near(drop.held->size(), expected.size(), 1);
            if (movedThere)
                expected = *drop.held;
            return on >= 0 && (monitor < 0 || on == monitor) && Near(stands.size(), expected.size(), 1) &&
                   Near(stands.topLeft(), expected.topLeft(), 3);
        });
        const int on = MonitorOf(expected);
        if (on >= 0 && Available(on).contains(expected)) {
            EXPECT_TRUE(Available(on).contains(stands)) << what << ": the window stands " << Text(stands) << ", not wholly on its monitor "
                                                        << Text(Available(on));
        }
        EXPECT_TRUE(settled) << what << ": the window stands " << Text(stands) << ", not " << Text(expected) << " (held "
                             << (drop.held ? Text(*drop.held) : std::string("unseen")) << ", dropped at " << drop.pointer.x() << ","
                             << drop.pointer.y() << ")";
        // Placed once: one change of place and size at most after the release, none where the
        // window stood right.
        if (drop.held)
            ExpectPlacedOnce(*drop.held, stands, what);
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
};

}  // namespace xdesktop

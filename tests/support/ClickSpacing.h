#pragma once
// A test's presses at one spot, spaced as a user's separate clicks are. Qt takes a press for the
// second half of a double-click when it comes within its double-click interval of the press
// before it (QStyleHints::mouseDoubleClickInterval) and the pointer went no further than its
// double-click distance between: the control then gets a double-click, not the click the test
// meant (a second right click on a number edit closes at once the menu it opens). A test that
// presses through the window system (xdotool, sway's seat) asks here before each press, and a
// press near one made less than the interval ago waits until the interval and a margin have
// passed since that one.
//
// The window system stamps each press with its own time; the test reads its clock once the tool
// that pressed has ended, after the press went out, and waits before it starts the tool that
// presses next. The margin is for a press the window system stamps later than it was sent (a busy
// server).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QStyleHints>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <vector>

class ClickSpacing {
public:
    static constexpr int kMarginMs = 100;
    // Qt's interval when no application of the test's own can tell it (its platform gives it):
    // longer than any platform's default.
    static constexpr int kUnknownIntervalMs = 1000;

    // `ratio`: how many of the window system's pixels, in which the test gives its points, make
    // one of the program's at most (its scale): Qt's double-click distance is in the program's.
    explicit ClickSpacing(double ratio = 2) : m_ratio(ratio) { m_clock.start(); }

    // Before a press at `at`: waits until no press near it came within Qt's interval and the margin.
    void BeforePress(QPoint at) const
    {
        const qint64 wait = Interval() + kMarginMs;
        for (const Press &p : m_presses)
            if (Near(p.at, at))
                if (const qint64 left = p.ms + wait - m_clock.elapsed(); left > 0)
                    QThread::msleep(static_cast<unsigned long>(left));
    }
    // Once a press at `at` was sent.
    void Pressed(QPoint at)
    {
        const qint64 now = m_clock.elapsed(), forget = now - Interval() - kMarginMs;
        m_presses.erase(std::remove_if(m_presses.begin(), m_presses.end(), [&](const Press &p) { return p.ms < forget; }),
                        m_presses.end());
        m_presses.push_back({at, now});
    }
    // A press at `at` made by `press` (a call that returns once it went out), spaced so; its result.
    template <class Pressing>
    auto Around(QPoint at, Pressing &&press)
    {
        BeforePress(at);
        auto result = press();
        Pressed(at);
        return result;
    }

    static int Interval()
    {
        return qGuiApp ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : kUnknownIntervalMs;
    }

private:
    struct Press {
        QPoint at;
        qint64 ms;
    };
    bool Near(QPoint a, QPoint b) const
    {
        const int distance = qGuiApp ? QGuiApplication::styleHints()->mouseDoubleClickDistance() : 5;
        const double reach = std::max(distance, 1) * std::max(m_ratio, 1.0);
        return std::abs(a.x() - b.x()) <= reach && std::abs(a.y() - b.y()) <= reach;
    }

    double m_ratio;
    QElapsedTimer m_clock;
    std::vector<Press> m_presses;
};

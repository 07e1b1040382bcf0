// Window messages on Qt: posting from a worker thread arrives in order on the UI thread, sending
// is synchronous, tables are per receiver, and timers tick by their ids.

#include "platform/qt/WindowMessages.h"
#include "platform/qt/WndTimers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Each test calls this first, so the shared application exists before any QObject is made or any
// event is processed.
QApplication &app() { return QtTestApp(); }

// One delivered message as the handler saw it; onUiThread compares the handler's thread with the
// application's thread.
struct Received {
    unsigned msg;
    WPARAM w;
    LPARAM l;
    bool onUiThread;
};

TEST(WindowMessages, PostsFromWorkerArriveInOrderOnUiThread)
{
    app();
    QObject receiver;
    // Ensure attaches a message table to the receiver; a second call for the same receiver returns
    // the same table, as the next test checks.
    auto *table = CMessageTable::Ensure(&receiver);
    std::vector<Received> got;
    table->OnAny([&](unsigned msg, WPARAM w, LPARAM l) {
        got.push_back({msg, w, l, QThread::currentThread() == app().thread()});
        return LRESULT(0);
    });

    // The worker posts through the interface pointer, not through the table's concrete type.
    IMessageTarget *target = table;  // what the link holds
    constexpr int kCount = 500;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i)
            target->PostMessage(WM_USER + 100 + (i % 3), WPARAM(i), LPARAM(-i));
    });
    // The worker is joined before the check, so all 500 posts have been made; an empty list then
    // shows that no handler ran on the worker's thread.
    worker.join();
    EXPECT_TRUE(got.empty()) << "posting must not run the handler on the poster's thread";

    ASSERT_TRUE(WaitUntil([&] { return int(got.size()) == kCount; }, kTestDeadlineMs));
    // Order is kept per post: for example, i = 4 must arrive as WM_USER + 101 with w 4 and l -4,
    // on the UI thread.
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(got[i].msg, WM_USER + 100 + unsigned(i % 3));
        EXPECT_EQ(got[i].w, WPARAM(i));
        EXPECT_EQ(got[i].l, LPARAM(-i));
        EXPECT_TRUE(got[i].onUiThread);
    }
}

TEST(WindowMessages, SendIsSynchronousAndTablesArePerReceiver)
{
    app();
    QWidget parent, other;
    auto *a = CMessageTable::Ensure(&parent);
    auto *b = CMessageTable::Ensure(&other);
    EXPECT_EQ(CMessageTable::Ensure(&parent), a) << "one table per receiver";
    a->On(WM_USER + 1, [](WPARAM w, LPARAM l) { return LRESULT(w + l); });
    b->On(WM_USER + 1, [](WPARAM, LPARAM) { return LRESULT(-1); });  // same number, other meaning

    // The handler on parent answers w + l, so 2 + 3 gives 5; the same number sent to other reaches
    // its own table and answers -1.
    EXPECT_EQ(SendMessageTo(&parent, WM_USER + 1, 2, 3), 5);
    EXPECT_EQ(SendMessageTo(&other, WM_USER + 1, 2, 3), -1);
    EXPECT_EQ(SendMessageTo(&parent, WM_USER + 2), 0) << "an unhandled number answers 0";
    // A QObject with no table answers 0 to a send, and its post reports failure.
    QObject bare;
    EXPECT_EQ(SendMessageTo(&bare, WM_USER + 1), 0);
    EXPECT_FALSE(PostMessageTo(&bare, WM_USER + 1));

    // WM_COMMAND from a control carries its id and its handle number.
    auto *child = new QWidget(&parent);
    // The id 2844 comes back in the low word of WPARAM, with the high word 0; LPARAM carries the
    // control's handle number, which is nonzero and fits in 16 bits.
    SetCtrlId(child, 2844);
    WPARAM seenW = 0;
    LPARAM seenL = 0;
    a->On(WM_COMMAND, [&](WPARAM w, LPARAM l) {
        seenW = w;
        seenL = l;
        return LRESULT(1);
    });
    EXPECT_EQ(NotifyParent(child), 1);
    EXPECT_EQ(LOWORD(seenW), 2844u);
    EXPECT_EQ(HIWORD(seenW), 0u);
    EXPECT_EQ(seenL, CtrlHandle(child));
    EXPECT_GT(seenL, 0);
    EXPECT_LE(seenL, 0xFFFF);
}

TEST(WindowMessages, PendingPostsToADestroyedReceiverAreDropped)
{
    app();
    int calls = 0;
    {
        QObject receiver;
        auto *table = CMessageTable::Ensure(&receiver);
        table->OnAny([&](unsigned, WPARAM, LPARAM) { return LRESULT(++calls); });
        table->PostMessage(WM_USER + 5);
    }
    // The receiver and its table are destroyed before events are processed, so the queued post
    // must not reach the handler.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(WndTimers, TicksByIdAndStops)
{
    app();
    QObject owner;
    std::vector<int> ticks;
    CWndTimers timers(&owner, [&](int id) { ticks.push_back(id); });
    EXPECT_TRUE(timers.SetTimer(300, 10));
    EXPECT_TRUE(timers.IsActive(300));
    EXPECT_EQ(timers.Period(300), 10);
    ASSERT_TRUE(WaitUntil([&] { return ticks.size() >= 2; }, kTestDeadlineMs));
    EXPECT_EQ(ticks.front(), 300);
    // After the timer is killed, waiting 50 ms must add no tick.
    timers.KillTimer(300);
    EXPECT_FALSE(timers.IsActive(300));
    const size_t n = ticks.size();
    QTest::qWait(50);
    EXPECT_EQ(ticks.size(), n);
    // A period beyond Qt's range (an unsigned view of a negative code) starts nothing.
    EXPECT_FALSE(timers.SetTimer(7, 4294967294LL));
    EXPECT_FALSE(timers.IsActive(7));
    EXPECT_FALSE(timers.SetTimer(7, -2));
    // A zero period is accepted but stored as 10, as Period reports.
    EXPECT_TRUE(timers.SetTimer(8, 0));
    EXPECT_EQ(timers.Period(8), 10) << "no busy timer";
}

TEST(WndTimers, ManualClockFiresDueTimersInTimeOrder)
{
    app();
    QObject owner;
    std::vector<std::pair<long long, int>> ticks;  // time, id
    CManualTimerClock clock;
    // Both sets tick when the clock advances, as the expected times show.
    CWndTimers a(&owner), b(&owner);
    a.SetHandler([&](int id) {
        ticks.push_back({clock.Now(), id});
        if (id == 1 && clock.Now() == 60)
            b.KillTimer(2);  // a tick may stop another set's timer
    });
    b.SetHandler([&](int id) { ticks.push_back({clock.Now(), id}); });
    a.SetTimer(1, 30);
    b.SetTimer(2, 25);
    clock.Advance(24);
    EXPECT_TRUE(ticks.empty()) << "nothing falls due before its period";
    // The clock goes from 24 to 100. Timer 2 falls due at 25 and 50, and timer 1 at 30, 60 and 90.
    // At 60, the handler of set a kills timer 2, so its ticks at 75 and 100 never come.
    clock.Advance(76);
    const std::vector<std::pair<long long, int>> expected = {{25, 2}, {30, 1}, {50, 2}, {60, 1}, {90, 1}};
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(clock.Now(), 100);
    // A restarted timer counts its period from the restart.
    ticks.clear();
    // The timer is restarted at 100, so its next tick falls at 130 rather than 120. Advancing by
    // 29 to 129 must therefore fire nothing.
    a.SetTimer(1, 30);
    clock.Advance(29);
    EXPECT_TRUE(ticks.empty());
    {
        CWndTimers gone(&owner, [&](int id) { ticks.push_back({clock.Now(), id}); });
        gone.SetTimer(3, 10);
    }
    clock.Advance(1);  // the set that was destroyed is forgotten
    EXPECT_EQ(ticks, (std::vector<std::pair<long long, int>>{{130, 1}}));
}

TEST(RunOnUiThread, WorkerCallRunsLaterOnUiThread)
{
    app();
    bool ran = false, onUi = false;
    std::thread worker([&] {
        RunOnUiThread([&] {
            ran = true;
            onUi = IsUiThread();
        });
    });
    // The callable is queued from the worker; after the join, it runs only once the UI thread
    // processes events, so ran is awaited rather than read at once.
    worker.join();
    ASSERT_TRUE(WaitUntil([&] { return ran; }, kTestDeadlineMs));
    EXPECT_TRUE(onUi);
}

}  // namespace

// The worker thread's events, steps, pause, start, stop and suspend, with a scripted transport.

#include "protocol/CommandFrame.h"
#include "link/KTVCommand.h"
#include "link/LinkState.h"
#include "link/LinkWorker.h"
#include "platform/GlobalData.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Queues from the scheduler when the queue is empty, otherwise "sends" the head and answers it.
class FakeTransport : public ILinkTransport {
public:
    // Tests the link worker's thread against a scripted transport that queues a frame from the
    // next-change function when the queue is empty and otherwise "sends" and pops the head after
    // `stepMs`. The fixture resets the link globals, marks the network open, installs that
    // transport and a status-request source, and stops the worker in TearDown. `WaitUntil` lets
    // each test wait for the worker's counters or events without hanging. The tests cover the
    // traffic events, step pacing, stopping during a step, an unusable network, the firmware and
    // cancel flags, update steps and suspending.
    bool IsUsable() const override { return g_bNetOpen.load() != 0; }
    void NormalStep(CKTVCommand &cmd, const NextChangeFn &next) override
    {
        // `queued` is counted even when `next()` returns nothing, so it tracks steps taken on an
        // empty queue, not frames added.
        ++steps;
        if (!cmd.GetFront()) {
            if (auto f = next())
                cmd.Add(std::move(f));
            ++queued;
            return;
        }
        // `writing` rises before the sleep and `written` after it, so a test can tell a step is in
        // progress.
        ++writing;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs.load()));
        ++written;
        cmd.PopFront();
    }
    // These are atomics because the worker thread writes them while the test thread reads them.
    std::atomic<int> steps{0}, queued{0}, writing{0}, written{0}, stepMs{0};
};

class Worker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are reset first, so `g_bNetOpen = 1` survives and `IsUsable` returns true.
        ResetLinkState();
        g_nLinkMode = LINK_TCP;
        g_bNetOpen = 1;
        worker.SetTransport(LINK_TCP, &transport);
        worker.SetNextChange([] { return BuildSystemRequestFrame(SYS_STATUS, 0); });
    }
    void TearDown() override
    {
        // The worker is stopped, waiting for any step in progress, before the globals it reads are
        // reset.
        worker.StopCommThread(true);
        g_nLinkMode = LINK_NONE;
        ResetLinkState();
    }
    template <class Pred> bool WaitUntil(Pred pred)
    {
        // `WaitUntil` polls every 1 ms and returns false once `kTestDeadlineMs` has passed, so an
        // ASSERT fails instead of hanging.
        const auto end = Clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
        while (!pred()) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // `cmd` and `transport` are declared before `worker`, so both exist when the worker is built
    // and outlive it when members are destroyed in reverse order.
    CKTVCommand cmd;
    FakeTransport transport;
    CLinkWorker worker{cmd};
};

TEST_F(Worker, IdleLinkAlternatesQueueingAndWritingTheStatusRequest)
{
    EXPECT_EQ(worker.StartCommThread(), 1);
    EXPECT_EQ(g_bUsbOpen.load(), 1);
    EXPECT_TRUE(worker.IsEventSet(CLinkWorker::kNormalTraffic));
    ASSERT_TRUE(WaitUntil([&] { return transport.written.load() >= 3; }));
    worker.StopCommThread(true);
    // Each frame queued by one step is written by the next, so a stop landing between the two
    // leaves the counts at most one apart.
    EXPECT_LE(std::abs(transport.queued.load() - transport.written.load()), 1);
    EXPECT_FALSE(worker.Exists());
    EXPECT_FALSE(worker.IsEventSet(CLinkWorker::kNormalTraffic));
    EXPECT_EQ(g_bUsbOpen.load(), 0);
}

TEST_F(Worker, StepsAreSpacedByThePause)
{
    // The worker keeps stepping, and pauses after each step: however long a busy machine keeps it
    // waiting, it never takes more steps than the pauses leave room for.
    const auto start = Clock::now();
    worker.StartCommThread();
    EXPECT_TRUE(WaitUntil([&] { return transport.steps.load() >= 10; }));
    worker.StopCommThread(true);
    // Dividing the elapsed time by the pause gives a whole count. For example, 105 ms with a 10 ms
    // pause allows 11 steps.
    const auto room = (Clock::now() - start) / std::chrono::milliseconds(CLinkWorker::kStepPauseMs) + 1;
    EXPECT_LE(transport.steps.load(), room);
}

TEST_F(Worker, StopWaitsForTheStepInProgressAndStopWithoutWorkerReturnsAtOnce)
{
    // A 300 ms step keeps the worker inside the write long enough for the stop to arrive mid-step.
    transport.stepMs = 300;
    worker.StartCommThread();
    ASSERT_TRUE(WaitUntil([&] { return transport.writing.load() >= 1; }));  // inside the write/read half now
    worker.StopCommThread(true);
    EXPECT_EQ(transport.written.load(), 1);
    EXPECT_EQ(cmd.GetCount(), 0);  // the step finished before the stop returned

    const auto t0 = Clock::now();
    // With no worker left, both stops return without joining anything, hence the 50 ms bound.
    EXPECT_EQ(worker.StopCommThread(true), 1);
    EXPECT_EQ(worker.StopCommThread(false), 0);
    EXPECT_LT(Clock::now() - t0, 50ms);
}

TEST_F(Worker, UnusableNetworkStepsNothingAndHoldsNoLock)
{
    g_bNetOpen = 0;
    worker.StartCommThread();
    std::this_thread::sleep_for(60ms);
    {
        // Taking the lock without blocking shows that the idle worker is not holding it.
        std::unique_lock lock(g_csLink, std::try_to_lock);
        EXPECT_TRUE(lock.owns_lock());
    }
    EXPECT_EQ(transport.steps.load(), 0);
}

TEST_F(Worker, NeedsFirmwareOrCancelledUpdateStopsNormalTraffic)
{
    for (std::atomic<int> *flag : {&g_bNeedsFirmware, &g_bUpdateCancelled}) {
        worker.StartCommThread();
        ASSERT_TRUE(WaitUntil([&] { return transport.steps.load() >= 1; }));
        *flag = 1;
        ASSERT_TRUE(WaitUntil([&] { return !worker.IsEventSet(CLinkWorker::kNormalTraffic); }));
        const int steps = transport.steps.load();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(transport.steps.load(), steps);
        worker.StopCommThread(true);
        *flag = 0;
    }
}

TEST_F(Worker, UpdateTrafficRunsTheUpdateStepWithoutTheLockUntilFinished)
{
    std::atomic<int> updateSteps{0};
    std::atomic<bool> lockFree{true};
    std::atomic<bool> go{false};
    worker.SetUpdateStep([&](int mode) {
        while (!go.load())  // hold the first step until the test has seen the event set
            std::this_thread::sleep_for(1ms);
        EXPECT_EQ(mode, LINK_TCP);
        // The lock is tried from a separate thread, so any holder, the worker included, makes the
        // attempt fail.
        std::thread probe([&] {
            std::unique_lock lock(g_csLink, std::try_to_lock);
            if (!lock.owns_lock())
                lockFree = false;
        });
        probe.join();
        // The third update step sets `g_bUpdateFinished`, which is what clears the update-traffic
        // event awaited below.
        if (++updateSteps == 3)
            g_bUpdateFinished = 1;
    });
    g_bUpdating = 1;
    worker.StartCommThread();
    EXPECT_TRUE(worker.IsEventSet(CLinkWorker::kUpdateTraffic));
    go = true;
    ASSERT_TRUE(WaitUntil([&] { return !worker.IsEventSet(CLinkWorker::kUpdateTraffic); }));
    EXPECT_EQ(updateSteps.load(), 3);
    EXPECT_TRUE(lockFree.load());
    EXPECT_EQ(transport.steps.load(), 0);
}

TEST_F(Worker, SuspendedWorkerIsEndedByTheStop)
{
    worker.StartCommThread();
    worker.SignalSuspend();
    ASSERT_TRUE(WaitUntil([&] { return !worker.IsResumed(); }));
    const int steps = transport.steps.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(transport.steps.load(), steps);
    EXPECT_EQ(worker.StopCommThread(true), 1);
    EXPECT_FALSE(worker.Exists());

    // A later start makes a new worker with fresh events.
    worker.StartCommThread();
    // The suspend event belonged to the stopped worker, so the new worker steps again.
    EXPECT_FALSE(worker.IsEventSet(CLinkWorker::kSuspend));
    ASSERT_TRUE(WaitUntil([&] { return transport.steps.load() > steps; }));
}

}  // namespace

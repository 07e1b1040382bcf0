/*
 * Tests CUpData_Thread, which posts WM_UPDATE_POLL_TICK messages to its owner at a set period and
 * can be stopped early. Ticks keeps only those ticks' WPARAM and LPARAM, under a mutex, because
 * they are posted from the timer's thread while the test reads them.
 */
#include "link/UpData_Thread.h"

#include "platform/ViewServices.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Ticks : IMessageTarget {
    std::mutex m;
    std::vector<std::pair<WPARAM, LPARAM>> got;
    void PostMessage(unsigned msg, WPARAM w, LPARAM l) override
    {
        // Any other message is ignored, so counts cover ticks alone.
        if (msg != WM_UPDATE_POLL_TICK)
            return;
        std::lock_guard g(m);
        got.emplace_back(w, l);
    }
    std::size_t size()
    {
        std::lock_guard g(m);
        return got.size();
    }
};

}  // namespace

TEST(UpdatePollThread, TwentyOneTicksTheLastMarkedThenStops)
{
    Ticks owner;
    CUpData_Thread t(&owner);
    // With a 1 ms period the thread posts 21 ticks, with WPARAM counting 0 to 20 and LPARAM 1 on
    // the last only, then stops by itself.
    t.StartTimer(1);
    // The deadline only ends a failing wait; a passing run leaves the loop once IsRunning turns
    // false.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
    while (t.IsRunning() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(t.IsRunning());
    std::lock_guard g(owner.m);
    ASSERT_EQ(owner.got.size(), 21u);
    for (std::size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(owner.got[i].first, i);
        EXPECT_EQ(owner.got[i].second, i == 20 ? 1 : 0);
    }
}

TEST(UpdatePollThread, StopEndsTheTickingAtOnce)
{
    Ticks owner;
    CUpData_Thread t(&owner);
    // A period of an hour: a stop that waited for the next tick would not return.
    t.StartTimer(3600 * 1000);
    // StopTimer returns with the thread stopped and no tick posted.
    t.StopTimer();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(owner.size(), 0u);
    t.StopTimer();  // idempotent
}

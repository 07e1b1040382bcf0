// The real worker and transports against the simulated device: handshake, status polling, queued
// writes, and every injected fault ending in the link's own path, never in a hang, with no frame
// lost or sent more often than the retries allow.

#include "protocol/CommandFrame.h"
#include "link/KTVCommand.h"
#include "link/LinkMessages.h"
#include "link/LinkState.h"
#include "link/LinkWorker.h"
#include "link/Net_Socket.h"
#include "link/UsbHid.h"
#include "model/DeviceImage.h"
#include "model/ImageFrames.h"
#include "platform/GlobalData.h"
#include "tests/support/TestDoubles.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The output levels, status payload bytes 6..13.
constexpr CStatusWatch::ByteSet kOutputLevels = CStatusWatch::Bytes(6, 8);

// Pending changes for the worker's scheduler: item writes, then the status request.
class Changes {
public:
    void AddItems(int count)
    {
        std::lock_guard lock(g_csLink);
        for (int i = 0; i < count; ++i)
            m_pending.push_back(m_count++);
    }
    std::unique_ptr<CSendData> Next()
    {
        if (m_pending.empty())
            return m_poll ? BuildSystemRequestFrame(SYS_STATUS, 0) : nullptr;
        const int i = m_pending.front();
        m_pending.pop_front();
        return BuildImageItemFrame(OBJ_OUTPUT, i % 8, (i / 8) % 31);  // a different frame for each i < 248
    }
    bool Empty() const
    {
        std::lock_guard lock(g_csLink);
        return m_pending.empty();
    }

    // Without polling an idle link sends nothing, so that a fault meets the next queued item.
    void SetPolling(bool poll)
    {
        std::lock_guard lock(g_csLink);
        m_poll = poll;
    }

private:
    std::deque<int> m_pending;
    bool m_poll = true;
    int m_count = 0;
};

class EndToEnd : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ResetDeviceImageGlobals();
        ResetLinkState();
        g_pNotifyView = &view;
        cmd.SetOwner(&view);
        worker.SetTransport(LINK_USB, &usb);
        worker.SetTransport(LINK_TCP, &net);
        worker.SetNextChange([this] { return changes.Next(); });
        usb.SetReadLimits(600, 500);

        g_strWifiIp = "127.0.0.1";
        g_nWifiPort = server.Port();
        net.SetPinger([](const std::string &) { return true; });
        net.SetCheckPause(0);
        net.SetAdapterSource([this] {
            return std::vector<CNet_Socket::Adapter>{
                offSubnet ? CNet_Socket::Adapter{"192.0.2.20", "255.255.255.0"} : CNet_Socket::Adapter{"127.0.0.1", "255.0.0.0"}};
        });
    }
    void TearDown() override
    {
        worker.StopCommThread(true);
        net.Close();
        usb.CloseDevice();
        g_pNotifyView = nullptr;
        g_nLinkMode = LINK_NONE;
    }
    bool Tcp() const { return GetParam() == LINK_TCP; }

    // Opens the link as the view does: handshake queued under the lock, then the worker.
    void Open()
    {
        if (Tcp()) {
            std::atomic<bool> running{true};
            ASSERT_EQ(net.CheckConnection(running), 1);
            ASSERT_TRUE(net.Connect());
            g_nLinkMode = LINK_TCP;
        } else {
            ASSERT_TRUE(usb.OpenUsbLink());
        }
        {
            std::lock_guard lock(g_csLink);
            cmd.RemoveAll();
            g_bHelloPhase = 1;
            cmd.Add(BuildSystemRequestFrame(SYS_HELLO, 0));
            cmd.Add(BuildSystemRequestFrame(SYS_VERSION, 0));
            if (Tcp())
                g_bNetOpen = 1;
        }
        worker.StartCommThread();
    }
    // The status requests the device has answered so far.
    std::vector<zksim::Frame> StatusPolls() const
    {
        std::vector<zksim::Frame> polls;
        for (const zksim::Frame &f : device.Requests())
            if (f.cmd == CMD_READ && f.type == OBJ_SYSTEM && f.channel == SYS_STATUS)
                polls.push_back(f);
        return polls;
    }
    // Waits until the device has had n status requests more than `from`. The worker asks again only
    // after it parsed the reply to the request before, so then every reply but the last is handled.
    bool WaitForStatusPolls(std::size_t from, std::size_t n)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
        while (StatusPolls().size() < from + n) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    std::map<std::vector<std::uint8_t>, int> ItemWrites() const
    {
        std::map<std::vector<std::uint8_t>, int> seen;
        for (const zksim::Frame &f : device.Requests())
            if (f.cmd == CMD_WRITE)
                ++seen[f.raw];
        return seen;
    }

    std::atomic<bool> offSubnet{false};
    CMemorySettings settings;
    ScopedAppSettings scoped{settings};
    zksim::Device device;
    zksim::TcpServer server{device};
    zksim::HidDevice hid{device};
    CRecordingMessageTarget view;
    CKTVCommand cmd;
    CUsbHid usb{hid};
    CNet_Socket net;
    Changes changes;
    CLinkWorker worker{cmd};
};

TEST_P(EndToEnd, HandshakeThenStatusPolling)
{
    Open();
    ASSERT_TRUE(view.WaitFor(WM_DEV_VERSION_RECEIVED));
    EXPECT_EQ(GetDeviceVersion(), "MPQX-DV1.00");
    EXPECT_EQ(g_bHelloPhase.load(), 0);
    ASSERT_TRUE(WaitForStatusPolls(0, 3));
    ASSERT_GE(view.Count(WM_DEV_STATUS_RECEIVED), 1);
    EXPECT_EQ(view.MessagesOf(WM_DEV_STATUS_RECEIVED)[0].lParam, 15);
    EXPECT_EQ(view.Count(WM_LINK_ERROR), 0);
}

// What an idle link puts on the wire: nothing but the status request, byte for byte, and never two
// sooner than two step pauses apart (the step that queues it and the step that sends it).
TEST_P(EndToEnd, AnIdleLinkSendsOnlyStatusRequestsTwoStepPausesApart)
{
    const std::vector<std::uint8_t> request{0x91, 0x91, 0x91, 0xEE, 0xA2, 0x01, 0x00, 0x09, 0x03, 0x00, 0x00, 0x00,
                                            0x08, 0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0xA1, 0xAA};
    Open();
    ASSERT_TRUE(view.WaitFor(WM_DEV_VERSION_RECEIVED));
    ASSERT_TRUE(WaitForStatusPolls(0, 40));
    const std::vector<zksim::Frame> frames = device.Requests();
    ASSERT_GE(frames.size(), 42u);
    EXPECT_EQ(frames[0].channel, SYS_HELLO);
    EXPECT_EQ(frames[1].channel, SYS_VERSION);
    for (std::size_t i = 2; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].raw, request) << "frame " << i;
        if (i > 2) {
            EXPECT_GE(frames[i].at - frames[i - 1].at, 2 * std::chrono::milliseconds(CLinkWorker::kStepPauseMs))
                << "frame " << i;
        }
    }
}

// The view hears of a status reply only when it brings something the view acts on or watches: an
// idle link wakes it once, a change of the input mode comes with the reply that brings it, and so
// does a change of the output levels while the view watches them (here at every change). The input
// levels are shown nowhere: alone they wake nothing.
TEST_P(EndToEnd, AnUnchangedStatusWakesTheViewOnceAndAChangeWithTheReplyThatBringsIt)
{
    Open();
    ASSERT_TRUE(view.WaitFor(WM_DEV_VERSION_RECEIVED));
    ASSERT_TRUE(WaitForStatusPolls(0, 25));
    ASSERT_EQ(view.Count(WM_DEV_STATUS_RECEIVED), 1);

    std::array<std::uint8_t, 15> status{};
    status[14] = 1;
    const struct {
        const char *name;
        std::size_t byte;
        std::uint8_t value;
        bool levelsWatched;
        bool posted;
    } cases[] = {
        {"an output level, not watched", 6, 40, false, false},
        {"an output level, watched", 7, 40, true, true},
        {"the last output level, watched", 13, 41, true, true},
        {"the input mode", 14, 3, false, true},
        {"an input level", 0, 90, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int notices = view.Count(WM_DEV_STATUS_RECEIVED);
        std::size_t polls = 0;
        {
            std::lock_guard lock(g_csLink);  // no request out: the next reply carries the change
            if (c.levelsWatched)
                cmd.StatusWatch().Set(kOutputLevels, 0);
            else
                cmd.StatusWatch().Clear();
            status[c.byte] = c.value;
            device.SetStatus(status);
            polls = StatusPolls().size();
        }
        ASSERT_TRUE(WaitForStatusPolls(polls, 2));
        ASSERT_EQ(view.Count(WM_DEV_STATUS_RECEIVED), notices + (c.posted ? 1 : 0));
        EXPECT_EQ(g_MeterLevels[c.byte].load(), c.value) << "stored whether posted or not";
        if (c.posted) {
            EXPECT_EQ(StatusNotice::Unpack(view.MessagesOf(WM_DEV_STATUS_RECEIVED).back().wParam).mode, status[14]);
        }
        // Then nothing more while the status stays.
        ASSERT_TRUE(WaitForStatusPolls(polls + 2, 5));
        EXPECT_EQ(view.Count(WM_DEV_STATUS_RECEIVED), notices + (c.posted ? 1 : 0));
    }
}

// A device playing music: its first output's level changes with every reply. While nothing
// watches the levels the view hears nothing of it. While a page shows them at a meter's rate, the
// view hears of them at most once in each 1/30 s of the link's clock (counted against the time the
// same clock measured, so it holds however slowly the machine runs), and once the levels stop
// changing the last reply's levels reach it.
TEST_P(EndToEnd, AMusicPlayingDeviceWakesTheViewOnlyAtTheRateOfWhatItWatches)
{
    // The first output's level as stored when each status notice was posted (on the worker, right
    // after the reply was stored).
    struct LevelsAtNotices : IMessageTarget {
        mutable std::mutex m;
        std::vector<int> levels;
        void PostMessage(unsigned msg, WPARAM, LPARAM) override
        {
            std::lock_guard g(m);
            if (msg == WM_DEV_STATUS_RECEIVED)
                levels.push_back(g_MeterLevels[6].load());
        }
        std::vector<int> Levels() const
        {
            std::lock_guard g(m);
            return levels;
        }
    } notices;
    cmd.SetOwner(&notices);
    const struct OwnerBack {
        CKTVCommand &cmd;
        IMessageTarget &view;
        ~OwnerBack()
        {
            std::lock_guard lock(g_csLink);  // notices are posted under it
            cmd.SetOwner(&view);
        }
    } ownerBack{cmd, view};
    Open();
    ASSERT_TRUE(WaitForStatusPolls(0, 5));
    const std::size_t first = notices.Levels().size();
    ASSERT_GE(first, 1u);

    device.MoveOutputLevel(true);
    ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 40));
    EXPECT_EQ(notices.Levels().size(), first) << "nothing watches the levels";

    constexpr unsigned kPerSecond = 30;
    cmd.StatusWatch().Set(kOutputLevels, kPerSecond);
    const auto from = Clock::now();
    const std::size_t before = notices.Levels().size();
    ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 90));
    const std::size_t after = notices.Levels().size();
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    EXPECT_GE(after - before, 1u);
    // One notice a span of the rate: the spans the measured time touches, and one whose clock
    // reading came just before it.
    EXPECT_LE(double(after - before), seconds * kPerSecond + 3);

    device.MoveOutputLevel(false);
    ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 3));
    const int last = g_MeterLevels[6].load();
    ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 10));
    ASSERT_EQ(g_MeterLevels[6].load(), last) << "the device stopped";
    EXPECT_EQ(notices.Levels().back(), last) << "the last levels reached the view";
    const std::size_t settled = notices.Levels().size();
    ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 10));
    EXPECT_EQ(notices.Levels().size(), settled) << "then nothing more";
}

TEST_P(EndToEnd, QueuedWritesArriveOnceAndInOrderDespiteDamagedAndLateReplies)
{
    Open();
    ASSERT_TRUE(view.WaitFor(WM_DEV_VERSION_RECEIVED));
    device.SetReplyDelay(100);  // late, but within every limit
    device.SetSplit(Tcp() ? 7 : 0);
    changes.AddItems(12);
    auto deadline = Clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
    while (!changes.Empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    device.SetReplyDelay(0);
    device.SetSplit(0);
    ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 1));
    auto writes = ItemWrites();
    EXPECT_EQ(writes.size(), 12u);
    std::vector<std::vector<std::uint8_t>> order;
    for (const zksim::Frame &f : device.Requests())
        if (f.cmd == CMD_WRITE)
            order.push_back(f.raw);
    ASSERT_EQ(order.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(order[i], BuildImageItemFrame(OBJ_OUTPUT, i % 8, (i / 8) % 31)->Frame()) << i;
    for (const auto &[frame, count] : writes)
        EXPECT_EQ(count, 1);

    // Replies behind a notice frame in the same chunk: nothing is sent twice.
    device.JoinNext(3);
    changes.AddItems(3);
    deadline = Clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
    while (!changes.Empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 1));
    writes = ItemWrites();
    EXPECT_EQ(writes.size(), 15u);
    for (const auto &[frame, count] : writes)
        EXPECT_EQ(count, 1);

    // A damaged reply: over TCP the receive time-out reconnects and the item is sent a second time;
    // over USB the missing answer fails the link. Never a third time, and nothing is lost.
    // The link goes quiet first, so that the damage meets the item and not a status request.
    changes.SetPolling(false);
    const auto quiet = Clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
    const auto queueEmpty = [this] {
        std::lock_guard lock(g_csLink);
        return cmd.GetCount() == 0;
    };
    while (!queueEmpty() && Clock::now() < quiet)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(queueEmpty());
    device.CorruptNext(1);
    changes.AddItems(1);
    changes.SetPolling(true);  // the item goes before any status request
    if (Tcp()) {
        ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 1));
        EXPECT_EQ(view.Count(WM_LINK_ERROR), 0);
    } else {
        ASSERT_TRUE(view.WaitFor(WM_LINK_ERROR));
        worker.StopCommThread(true);
    }
    writes = ItemWrites();
    EXPECT_EQ(writes.size(), 16u);
    int twice = 0;
    for (const auto &[frame, count] : writes) {
        EXPECT_LE(count, 2);
        twice += count == 2;
    }
    EXPECT_LE(twice, 1);
    if (Tcp()) {
        EXPECT_EQ(twice, 1);
    }
}

TEST_P(EndToEnd, RepliesBehindAFalseHeaderInNoiseAreStillRead)
{
    Open();
    ASSERT_TRUE(view.WaitFor(WM_DEV_VERSION_RECEIVED));
    // Every reply of a while comes behind noise that holds a false header: none may be lost to it,
    // which would cost a time-out and a second sending (TCP) or the link (USB).
    device.FalseStartNext(1000);
    changes.AddItems(3);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
    while (ItemWrites().size() < 3 && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(ItemWrites().size(), 3u);
    ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 2));
    device.FalseStartNext(0);
    for (const auto &[frame, count] : ItemWrites())
        EXPECT_EQ(count, 1);
    EXPECT_EQ(view.Count(WM_LINK_ERROR), 0);
}

TEST_P(EndToEnd, RefusedItemIsSentAgainAtOnceAndFailsOnlyWhenItsAttemptsAreUsedUp)
{
    Open();
    ASSERT_TRUE(view.WaitFor(WM_DEV_VERSION_RECEIVED));
    changes.SetPolling(false);
    const auto queued = [this] {
        std::lock_guard lock(g_csLink);
        return cmd.GetCount() + (changes.Empty() ? 0 : 1);
    };
    const auto drained = [&] {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
        while (queued() > 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return queued() == 0;
    };
    ASSERT_TRUE(drained());  // a status request in flight is answered

    // One refusal: the item goes out again on the next step and is taken; the link stays up, on
    // the same connection.
    device.RefuseNext(1);
    changes.AddItems(1);
    ASSERT_TRUE(drained());
    ASSERT_EQ(ItemWrites().size(), 1u);
    EXPECT_EQ(ItemWrites().begin()->second, 2);
    EXPECT_EQ(view.Count(WM_LINK_ERROR), 0);
    if (Tcp()) {
        EXPECT_EQ(server.Connections(), 1);
    }

    // Refused on both attempts it may have: then, and only then, the link error.
    device.RefuseNext(2);
    changes.AddItems(1);
    ASSERT_TRUE(view.WaitFor(WM_LINK_ERROR));
    const auto writes = ItemWrites();
    ASSERT_EQ(writes.size(), 2u);
    for (const auto &[frame, count] : writes)
        EXPECT_EQ(count, 2);
}

TEST_P(EndToEnd, SilentDeviceEndsInALinkErrorAndTheStopDoesNotHang)
{
    Open();
    ASSERT_TRUE(view.WaitFor(WM_DEV_VERSION_RECEIVED));
    offSubnet = true;
    device.SetSilent(true);
    ASSERT_TRUE(view.WaitFor(WM_LINK_ERROR));
    const auto t0 = Clock::now();
    worker.StopCommThread(true);
    EXPECT_LT(Clock::now() - t0, 3000ms);  // at most the step in progress, whose waits are bounded
    EXPECT_FALSE(worker.Exists());
}

TEST_P(EndToEnd, DroppedConnectionOrUnpluggedDevice)
{
    Open();
    ASSERT_TRUE(view.WaitFor(WM_DEV_VERSION_RECEIVED));
    ASSERT_TRUE(view.WaitFor(WM_DEV_STATUS_RECEIVED));
    device.CloseAfter(1);
    if (Tcp()) {
        // The step reconnects by itself and polling goes on.
        ASSERT_TRUE(WaitForStatusPolls(StatusPolls().size(), 3));
        EXPECT_GE(server.Connections(), 2);
        EXPECT_EQ(view.Count(WM_LINK_ERROR), 0);
    } else {
        ASSERT_TRUE(view.WaitFor(WM_LINK_ERROR));
    }
}

TEST_P(EndToEnd, EmptyDataReplyStopsNormalTraffic)
{
    Open();
    ASSERT_TRUE(view.WaitFor(WM_DEV_VERSION_RECEIVED));
    device.SetNeedsFirmware(true);
    ASSERT_TRUE(view.WaitFor(WM_DEV_NEEDS_FIRMWARE));
    std::this_thread::sleep_for(50ms);
    const std::size_t requests = device.RequestCount();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(device.RequestCount(), requests);
    EXPECT_FALSE(worker.IsEventSet(CLinkWorker::kNormalTraffic));
}

INSTANTIATE_TEST_SUITE_P(Transports, EndToEnd, ::testing::Values(LINK_USB, LINK_TCP),
                         [](const auto &info) { return info.param == LINK_USB ? "Usb" : "Tcp"; });

}  // namespace

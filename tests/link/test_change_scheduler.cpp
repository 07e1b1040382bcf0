/*
 * These tests check CChangeScheduler::SendNextChange, which returns one frame per call for the
 * next pending change in the CKTV_Data tree or the global flags, and a system status request when
 * nothing is pending. The fixture rebuilds the global data, a fresh tree and a scheduler bound to
 * it, and it points the notify view at a recording target. Scenarios mark records or set pending
 * flags, then call SendNextChange repeatedly and compare frame bytes 7, 8 and 9 (object, channel,
 * item) and payload words from byte 14 onward. The threaded tests call SendNextChange under
 * g_csLink on a worker while the test thread edits the tree.
 */
#include "link/ChangeScheduler.h"

#include "link/LinkMessages.h"
#include "model/InitGlobalData.h"
#include "model/KTV_Data.h"
#include "model/PresetFiles.h"
#include "platform/GlobalData.h"
#include "protocol/CommandFrame.h"
#include "protocol/SendData.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <atomic>
#include <thread>

namespace {

// What a frame addresses: object type, channel (the sub-identifier for system frames) and item.
struct Frame {
    // These are compared with frame bytes 7, 8 and 9 in that order.
    int obj, ch, item;
    // The value is read little-endian from frame bytes 14 and 15.
    std::optional<int> word0 = {};                   // payload bytes 0..1, when given
    std::function<void(CKTV_Data &)> before = {};    // done before this call (a UI edit, the view's handler)
    // The offset counts from byte 14, and the value is read low byte first.
    std::optional<std::pair<int, int>> word = {};    // (payload offset, 16-bit value), when given
};

constexpr int SYS = OBJ_SYSTEM;
// This is the frame an idle call returns.
const Frame kStatus{SYS, SYS_STATUS, 0};

void WriteImageName(const char *name)
{
    std::lock_guard lock(g_csImage);
    auto field = g_CurImage.Name();
    // The field is zero-filled before the copy, so a shorter name leaves no tail of the previous
    // one and ends in a zero.
    std::fill(field.begin(), field.end(), 0);
    std::memcpy(field.data(), name, std::strlen(name));
}

std::string ImageName()
{
    std::lock_guard lock(g_csImage);
    // It is read under the same lock the writer takes.
    return g_CurImage.NameBytes();
}

// The state after a preset named "Custom" was loaded: no rename is due.
void NoRenameDue()
{
    // The image name, preset index 0 and last automatic name all agree on "Custom", so no SYS_NAME
    // frame joins the expected frames.
    WriteImageName("Custom");
    g_nCurPreset = 0;
    SetLastAutoName("Custom");
}

struct Scenario {
    const char *name;
    std::function<void(CKTV_Data &)> setup;
    std::vector<Frame> frames;
    // If given, it runs once after every frame of the scenario has been checked.
    std::function<void(CKTV_Data &, CRecordingMessageTarget &)> check = {};
};

class SendNextChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitGlobalData();
        tree = std::make_unique<CKTV_Data>();  // built offline, as at start-up
        // The scheduler is given the tree, so the tree is built first.
        scheduler = std::make_unique<CChangeScheduler>(*tree);
        g_pNotifyView = &view;
        // The device goes online only after construction, so the tree's initial values are treated
        // as offline edits.
        g_bDeviceOnline = 1;
    }
    void TearDown() override
    {
        g_bDeviceOnline = 0;
        g_pNotifyView = nullptr;
        // The scheduler is released before the tree it was given.
        scheduler.reset();
        tree.reset();
        // The link groups are global and outlive the fixture, so they are zeroed for the next test
        // or scenario.
        for (auto &g : g_LinkGroups)
            g = 0;
    }

    std::unique_ptr<CKTV_Data> tree;
    std::unique_ptr<CChangeScheduler> scheduler;
    CRecordingMessageTarget view;
};

TEST_F(SendNextChange, TakesOneMarkPerCallInTheFixedOrder)
{
    const Scenario scenarios[] = {
        {"nothing pending polls the status", [](CKTV_Data &) {}, {kStatus, kStatus},
         [](CKTV_Data &, CRecordingMessageTarget &v) {
             // With nothing pending, two calls give only status frames, and neither the dirty flag
             // nor a custom-preset notice appears.
             EXPECT_EQ(g_bParamsDirty.load(), 0);
             EXPECT_EQ(v.Count(WM_VIEW_PRESET_CUSTOM), 0);
         }},
        {"system blocks and name before bands",
         [](CKTV_Data &t) {
             g_bSysBlock5Pending = 1;
             g_bSysBlock2Pending = 1;
             g_bNamePending = 1;
             g_nCurPreset = 4;
             t.GetOut(0)->GetBand(3)->SetGainCode(250);
         },
         // The band is the first record change; it makes the parameters dirty and the rename follows.
         {{SYS, SYS_VOLUME, 0}, {SYS, SYS_INPUT, 0}, {SYS, SYS_NAME, 0}, {OBJ_OUTPUT, 0, 3}, {SYS, SYS_NAME, 0},
          kStatus}},
        {"inputs before outputs, output 0's bands before output 1's name",
         [](CKTV_Data &t) {
             NoRenameDue();
             // The edits are made in the opposite order to the one the frames are expected in, so
             // the test checks the scheduler's order, not the order of the edits.
             t.GetOut(1)->SetName("Sub");
             t.GetOut(0)->GetBand(30)->SetGainCode(210);
             t.GetMusicIn(2)->SetSwitch(0);
         },
         {{OBJ_MUSIC, 2, 31}, {OBJ_OUTPUT, 0, 30}, {OBJ_OUTPUT, 1, 36}, kStatus}},
        {"a music input: record, threshold, then bands",
         [](CKTV_Data &t) {
             NoRenameDue();
             t.GetMusicIn(0)->GetBand(2)->SetGainCode(180);
             t.GetMusicIn(0)->SetThreshold(50);
             t.GetMusicIn(0)->SetGain(500);
         },
         {{OBJ_MUSIC, 0, 31}, {OBJ_MUSIC, 0, 33}, {OBJ_MUSIC, 0, 2}, kStatus}},
        {"an output: name, basic, crossovers, 34, limiter, 33, bands",
         [](CKTV_Data &t) {
             NoRenameDue();
             auto *o = t.GetOut(3);
             o->GetBand(0)->SetGainCode(220);
             o->SetGroup33Byte0(50);
             o->SetLimitThreshold(300);
             o->SetGroup34Byte4(20);
             o->GetHpf()->SetFreq(30, 1);
             o->SetGain(500);
             o->SetName("Tw");
         },
         {{OBJ_OUTPUT, 3, 36}, {OBJ_OUTPUT, 3, 31}, {OBJ_OUTPUT, 3, 32, 30}, {OBJ_OUTPUT, 3, 34},
          {OBJ_OUTPUT, 3, 35}, {OBJ_OUTPUT, 3, 33}, {OBJ_OUTPUT, 3, 0}, kStatus}},
        {"a band moved by several octaves steps one octave per frame",
         [](CKTV_Data &t) {
             NoRenameDue();
             auto *band = t.GetOut(2)->GetBand(5);
             // 100 to 1000 is sent as 200, 400, 800, then 1000, each step at most doubling, and
             // 1000 is sent once more before status.
             band->SetFreq(100, 0);
             band->SetFreq(1000, 1);
         },
         {{OBJ_OUTPUT, 2, 5, 200}, {OBJ_OUTPUT, 2, 5, 400}, {OBJ_OUTPUT, 2, 5, 800}, {OBJ_OUTPUT, 2, 5, 1000},
          {OBJ_OUTPUT, 2, 5, 1000}, kStatus}},
        {"edits made offline are never sent",
         [](CKTV_Data &t) {
             // Every edit is made while g_bDeviceOnline is 0, so none of them yields a frame after
             // the device goes back online, and the tree keeps the edited gain.
             g_bDeviceOnline = 0;
             t.GetOut(4)->SetGain(10);
             t.GetOut(4)->GetBand(1)->SetGainCode(300);
             t.GetMusicIn(1)->SetDelay(9);
             t.GetOut(5)->SetName("X");
             g_bDeviceOnline = 1;
         },
         {kStatus, kStatus},
         [](CKTV_Data &t, CRecordingMessageTarget &) { EXPECT_EQ(t.GetOut(4)->GetGain(), 10); }},
        {"an edit made while its frame waits is sent again, with the new value",
         [](CKTV_Data &t) {
             NoRenameDue();
             // The first frame carries delay 100 at payload offset 4. The second frame's before
             // hook changes the delay to 200 ahead of the call, so record 31 goes out again with
             // 200.
             t.GetOut(6)->SetDelay(100);
         },
         {{OBJ_OUTPUT, 6, 31, std::nullopt, {}, std::pair(4, 100)},
          {OBJ_OUTPUT, 6, 31, std::nullopt, [](CKTV_Data &t) { t.GetOut(6)->SetDelay(200); }, std::pair(4, 200)},
          kStatus}},
        {"after a load, the rename is sent once and the view's name request once more",
         [](CKTV_Data &t) {
             WriteImageName("Song A");
             g_nCurPreset = 2;
             SetLastAutoName("Song A");
             g_bParamsDirty = 0;
             // After the band frame, one SYS_NAME frame carries "Custom" (checked by the name test
             // in the loop). The second SYS_NAME frame comes only after the hook sets
             // g_bNamePending.
             t.GetOut(1)->GetBand(7)->SetGainCode(240);
         },
         {{OBJ_OUTPUT, 1, 7}, {SYS, SYS_NAME, 0}, kStatus, kStatus,
          {SYS, SYS_NAME, 0, std::nullopt, [](CKTV_Data &) { g_bNamePending = 1; }},  // the view's handler ran
          kStatus},
         [](CKTV_Data &t, CRecordingMessageTarget &v) {
             EXPECT_EQ(v.Count(WM_VIEW_PRESET_CUSTOM), 1);
             EXPECT_EQ(ImageName(), "Custom");
             EXPECT_EQ(g_nCurPreset.load(), 0);
             EXPECT_EQ(GetLastAutoName(), "Custom");
             EXPECT_EQ(t.GetPresetName(), "Custom");
         }},
        {"a preset already named Custom but recalled from a slot is renamed once",
         [](CKTV_Data &) {
             WriteImageName("Custom");
             g_nCurPreset = 3;
             SetLastAutoName("Custom");
             // Although the name is already "Custom", slot 3 with dirty parameters gives one
             // rename, which sets the preset index back to 0.
             g_bParamsDirty = 1;
         },
         {{SYS, SYS_NAME, 0}, kStatus},
         [](CKTV_Data &, CRecordingMessageTarget &v) {
             EXPECT_EQ(v.Count(WM_VIEW_PRESET_CUSTOM), 1);
             EXPECT_EQ(g_nCurPreset.load(), 0);
         }},
        {"the last automatic name reset by the view gives one more name frame",
         [](CKTV_Data &) {
             WriteImageName("Custom");
             g_nCurPreset = 0;
             // An empty last automatic name is enough for one more SYS_NAME frame.
             SetLastAutoName("");
             g_bParamsDirty = 1;
         },
         {{SYS, SYS_NAME, 0}, kStatus}},
        {"opening a link clears every mark",
         [](CKTV_Data &t) {
             NoRenameDue();
             t.GetOut(0)->SetGain(1);
             t.GetMusicIn(5)->GetBand(0)->SetGainCode(1);
             t.GetOut(7)->SetLimitRelease(3);
             g_bSysBlock2Pending = 1;
             // ResetChanges(0) drops the marks made above and the system flag, so only status
             // follows.
             t.ResetChanges(0);
         },
         {kStatus}},
    };

    for (const auto &s : scenarios) {
        SCOPED_TRACE(s.name);
        // Each scenario gets fresh globals, a fresh tree and a fresh scheduler; gtest still runs
        // the final TearDown.
        TearDown();
        SetUp();
        view.Clear();
        s.setup(*tree);
        for (std::size_t i = 0; i < s.frames.size(); ++i) {
            const Frame &want = s.frames[i];
            if (want.before)
                want.before(*tree);
            auto item = scheduler->SendNextChange();
            // Every call must return a frame, a status request included.
            ASSERT_TRUE(item) << "call " << i;
            const auto &f = item->Frame();
            // At least 16 bytes keeps bytes 7 to 15 in range.
            ASSERT_GE(f.size(), 16u);
            EXPECT_EQ(f[7], want.obj) << "call " << i;
            EXPECT_EQ(f[8], want.ch) << "call " << i;
            EXPECT_EQ(f[9], want.item) << "call " << i;
            if (want.word) {
                EXPECT_EQ(f[14 + want.word->first] | (f[15 + want.word->first] << 8), want.word->second)
                    << "call " << i;
            }
            if (want.word0) {
                EXPECT_EQ(f[14] | (f[15] << 8), *want.word0) << "call " << i;
            }
            // This applies only to scenarios whose name contains "load": the name payload from
            // byte 14, read as a C string, must be "Custom".
            if (want.obj == SYS && want.ch == SYS_NAME && std::string(s.name).find("load") != std::string::npos) {
                EXPECT_EQ(std::string(reinterpret_cast<const char *>(&f[14])), "Custom");
            }
        }
        if (s.check)
            s.check(*tree, view);
    }
}

// An idle scheduler skips its scan of the records while nothing was marked; every kind of mark a
// setter makes after such an idle call is still found on the next one.
TEST_F(SendNextChange, EveryKindOfMarkIsFoundAfterIdleCalls)
{
    const struct {
        const char *name;
        std::function<void(CKTV_Data &)> edit;
        Frame frame;
    } cases[] = {
        {"a music input's record", [](CKTV_Data &t) { t.GetMusicIn(5)->SetSwitch(0); }, {OBJ_MUSIC, 5, 31}},
        {"a music input's threshold", [](CKTV_Data &t) { t.GetMusicIn(4)->SetThreshold(7); }, {OBJ_MUSIC, 4, 33}},
        {"a music input's band", [](CKTV_Data &t) { t.GetMusicIn(3)->GetBand(30)->SetGainCode(9); },
         {OBJ_MUSIC, 3, 30}},
        {"an output's name", [](CKTV_Data &t) { t.GetOut(7)->SetName("Sub"); }, {OBJ_OUTPUT, 7, 36}},
        {"an output's basic values", [](CKTV_Data &t) { t.GetOut(6)->SetGain(12); }, {OBJ_OUTPUT, 6, 31}},
        {"an output's crossover", [](CKTV_Data &t) { t.GetOut(5)->GetHpf()->SetFreq(30, 1); }, {OBJ_OUTPUT, 5, 32}},
        {"an output's item 34", [](CKTV_Data &t) { t.GetOut(4)->SetGroup34Byte4(20); }, {OBJ_OUTPUT, 4, 34}},
        {"an output's limiter", [](CKTV_Data &t) { t.GetOut(3)->SetLimitThreshold(300); }, {OBJ_OUTPUT, 3, 35}},
        {"an output's item 33", [](CKTV_Data &t) { t.GetOut(2)->SetGroup33Byte0(50); }, {OBJ_OUTPUT, 2, 33}},
        {"an output's last band", [](CKTV_Data &t) { t.GetOut(7)->GetBand(30)->SetGainCode(11); }, {OBJ_OUTPUT, 7, 30}},
        {"a record stamp set by hand", [](CKTV_Data &t) { t.GetOut(1)->SetBasicStamp(1); }, {OBJ_OUTPUT, 1, 31}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        NoRenameDue();
        // Two idle calls first, so that the edit lands on a scheduler that has found nothing.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(scheduler->SendNextChange()->Frame()[8], SYS_STATUS);
        c.edit(*tree);
        const auto item = scheduler->SendNextChange();
        const auto &f = item->Frame();
        EXPECT_EQ(f[7], c.frame.obj);
        EXPECT_EQ(f[8], c.frame.ch);
        EXPECT_EQ(f[9], c.frame.item);
        // Once the mark is taken, the next call is status again, so each edit yields exactly one
        // frame.
        EXPECT_EQ(scheduler->SendNextChange()->Frame()[8], SYS_STATUS);
    }
}

TEST_F(SendNextChange, RecordChangesMarkTheParametersDirty)
{
    NoRenameDue();
    g_bParamsDirty = 0;
    tree->GetMusicIn(3)->SetPolarity(1);
    auto item = scheduler->SendNextChange();
    ASSERT_TRUE(item);
    EXPECT_EQ(g_bParamsDirty.load(), 1);
    // The item was written into the image before its frame was built.
    std::lock_guard lock(g_csImage);
    // The lock is held to the end of the test; byte 1 of item 31 holds the polarity set above.
    EXPECT_EQ(g_CurImage.Item(OBJ_MUSIC, 3, 31)[1], 1);
}

}  // namespace

namespace {

// The worker takes changes while the UI edits and saves: every edit made while online reaches a
// frame, and nothing races (this test is meant to run under ThreadSanitizer as well).
TEST_F(SendNextChange, WorkerAndUiTogether)
{
    NoRenameDue();
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread worker([&] {
        while (!stop) {
            // Each call runs under g_csLink, while the edits below take no such lock.
            std::lock_guard link(g_csLink);
            if (scheduler->SendNextChange())
                ++frames;
        }
    });
    // The loop waits until the worker has returned a frame, so it is polling before any edit.
    while (frames == 0)
        std::this_thread::yield();  // the worker is polling
    for (int i = 0; i < 200; ++i) {
        tree->GetOut(i % 8)->SetGain(i);
        tree->GetMusicIn(i % 6)->SetThreshold(i % 100);
        tree->GetOut(i % 8)->GetBand(i % 31)->SetGainCode(i % 400);
        if (i % 50 == 0) {
            // A preset file is serialised every 50 edits, while the worker reads the same tree.
            auto ar = PresetArchive::ForStoring();
            EXPECT_EQ(SerializePresetFile(*tree, ar), 1);
        }
    }
    stop = true;
    worker.join();

    // Whatever is still pending drains, and then only status requests follow.
    for (int i = 0; i < 2000; ++i) {
        auto item = scheduler->SendNextChange();
        ASSERT_TRUE(item);
        if (item->Frame()[7] == OBJ_SYSTEM && item->Frame()[8] == SYS_STATUS)
            break;
    }
    auto last = scheduler->SendNextChange();
    EXPECT_EQ(last->Frame()[8], SYS_STATUS);
    std::lock_guard lock(g_csImage);
    // The last i with i % 8 == 7 is 199, so output 7's gain in item 31, bytes 2 and 3 read low
    // byte first, is 199.
    EXPECT_EQ(g_CurImage.Item(OBJ_OUTPUT, 7, 31)[2] | (g_CurImage.Item(OBJ_OUTPUT, 7, 31)[3] << 8), 199);
}

// The UI marks the first record the scan reaches while the worker calls again and again: whenever
// the mark lands, in the middle of a scan that finds nothing (the call after a take) or between
// calls, the worker takes it soon after. A mark left behind would never be taken.
TEST_F(SendNextChange, AMarkSetWhileTheWorkerScansIsNeverLeftBehind)
{
    NoRenameDue();
    CMusic_InData *first = tree->GetMusicIn(0);
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread worker([&] {
        while (!stop) {
            std::lock_guard link(g_csLink);
            scheduler->SendNextChange();
            ++calls;
        }
    });
    for (int i = 0; i < 1000; ++i) {
        // At once after the last mark was taken (the worker's next call scans), or after one or
        // two more calls (idle ones).
        const int from = calls;
        // i % 3 lets 0, 1 or 2 worker calls pass since the previous take before the mark is set.
        while (calls < from + i % 3)
            std::this_thread::yield();
        first->SetSwitch(i % 2);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTestDeadlineMs);
        // The test thread waits until the worker clears the record mark, or until the deadline.
        while (first->GetRecordChanged() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(first->GetRecordChanged(), 0) << "edit " << i;
    }
    stop = true;
    worker.join();
}

}  // namespace

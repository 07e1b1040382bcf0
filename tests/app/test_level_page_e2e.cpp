// The level and delay page against the simulated device behind the in-process HID transport: the
// main view shows it as page 2, a level, the master volume and an input choice made on it reach
// the device through the view's real link, and its meters show the device's status reply.
#include "app/VRX530View.h"

#include "controls/BitButton.h"
#include "controls/DisplayDlg.h"
#include "controls/NumEdit.h"
#include "controls/SLamp.h"
#include "link/KTVCommand.h"
#include "link/LinkMessages.h"
#include "link/LinkState.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerType.h"
#include "panels/level/LevelDelayDlg.h"
#include "panels/level/LevelPageTables.h"
#include "panels/output/OutputDlg.h"
#include "panels/output/OutputMessages.h"
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "platform/qt/WindowMessages.h"
#include "protocol/CommandFrame.h"
#include "protocol/SendData.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/support/TestDoubles.h"

#include <QAbstractButton>
#include <QTest>

#include "tests/app/ConnectedViewFixture.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace levelpage;


struct LevelPageE2E : ConnectedView {

    void SetUp() override
    {
        ConnectedView::SetUp();
        if (HasFatalFailure())
            return;
        // The user has given the outputs their speakers: every column of the page is there.
        for (int i = 0; i < 8; ++i)
            SetWorkingSpeakerType(i, i + 1);
    }
    void TearDown() override
    {
        ConnectedView::TearDown();
        counter.reset();  // after the link stopped
        ResetSpeakerTypeStates();
    }
    std::unique_ptr<CCountingMessageTarget> counter;  // a test's own owner of the link's notices
    // The output page's (hidden) volume-page button asks the view for the page.
    CLevel_Delay_Dlg &ShowLevelPage()
    {
        auto *button = qobject_cast<QAbstractButton *>(view->OutputPage()->Control(COutputDlg::IDC_VOLUME_PAGE));
        EXPECT_NE(button, nullptr);
        if (button)
            button->click();
        EXPECT_TRUE(WaitUntil([&] { return view->LevelPage() && view->LevelPage()->isVisible(); }, kTestDeadlineMs));
        return *view->LevelPage();
    }
    std::array<std::uint8_t, 8> DeviceItem(int c, int item) const
    {
        const zksim::Image img = dev.CurrentImage();
        std::array<std::uint8_t, 8> out{};
        const std::size_t at = DeviceImage::kOutOffset + std::size_t(c) * DeviceImage::kOutSize +
                               std::size_t(item) * DeviceImage::kItemSize;
        for (std::size_t k = 0; k < 8; ++k)
            out[k] = img[at + k];
        return out;
    }
};

TEST_F(LevelPageE2E, ALevelTypedOnThePageReachesTheDevice)
{
    CLevel_Delay_Dlg &page = ShowLevelPage();
    EXPECT_FALSE(view->OutputPage()->isVisible()) << "page 2 takes the output page's place";
    EXPECT_EQ(g_nCurPage.load(), 2);

    // Output 2's gain: -12 dB is code 480, sent in the output's basic item (bytes 2, 3).
    TypeInto(page.Edit(IDC_OUT_EDIT + 2), QStringLiteral("-12"));
    ASSERT_EQ(doc->GetOut(2)->GetGain(), 480);
    EXPECT_TRUE(WaitUntil([&] {
        const auto item = DeviceItem(2, CKTV_OutData::kBasicItem);
        return item[2] == (480 & 0xFF) && item[3] == (480 >> 8);
    }, kTestDeadlineMs));
    const auto other = DeviceItem(3, CKTV_OutData::kBasicItem);
    EXPECT_EQ(other[2] | (other[3] << 8), doc->GetOut(3)->GetGain()) << "another output keeps its gain";

    // The master volume goes out with system block 5.
    TypeInto(page.Edit(IDC_MASTER_EDIT), QStringLiteral("-20"));
    ASSERT_EQ(int(g_nMasterVolume), 40);
    EXPECT_TRUE(WaitUntil([&] { return dev.SysBlock(5)[0] == 40 && dev.SysBlock(5)[1] == 0; }, kTestDeadlineMs));
}

TEST_F(LevelPageE2E, AnInputChoiceReachesTheDeviceAndTheMetersShowItsStatus)
{
    CLevel_Delay_Dlg &page = ShowLevelPage();
    const int before = g_nSelInput.load();
    const int input = before == 3 ? 4 : 3;
    QTest::mouseClick(page.Button(IDC_INPUT_BUTTON + input), Qt::LeftButton);
    EXPECT_EQ(g_nSelInput.load(), input);
    EXPECT_TRUE(WaitUntil([&] { return dev.SysBlock(2)[0] == input; }, kTestDeadlineMs));

    // Output levels in status bytes 6..13; the device reports the new input as its mode.
    std::array<std::uint8_t, 15> status{};
    for (int i = 0; i < 8; ++i)
        status[std::size_t(6 + i)] = std::uint8_t(i + 1);
    status[14] = std::uint8_t(input);
    dev.SetStatus(status);
    const auto litBars = [&](int i) {
        int n = 0;
        for (int s = 0; s < 9; ++s)
            n += page.Meter(i)->IsLit(s) ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] {
        for (int i = 0; i < 8; ++i)
            if (litBars(i) != i + 1)
                return false;
        return true;
    }, kTestDeadlineMs));
    EXPECT_TRUE(page.Button(IDC_INPUT_BUTTON + input)->GetCheck());
}

// A device playing music: its first output's level changes with every status reply. While the
// output page is shown the music posts the view nothing; the level page's meters follow it, woken
// at most at a meter's rate (counted against the time the link's clock measured, so it holds on a
// loaded machine), and show the device's last levels once they stop changing. Hidden, or with the
// window minimised, the page lets the music wake nobody again.
TEST_F(LevelPageE2E, AMusicPlayingDeviceWakesTheViewOnlyWhileTheMetersShowItsLevels)
{
    // The status notices the link posts to the view.
    counter = std::make_unique<CCountingMessageTarget>(*view->MessageTarget(), WM_DEV_STATUS_RECEIVED);
    {
        std::lock_guard lock(g_csLink);  // notices are posted under it
        view->Command().SetOwner(counter.get());
    }
    const auto pumpPolls = [&](int n) {
        const int until = StatusRequests() + n;
        return WaitUntil([&] { return StatusRequests() >= until; }, kTestDeadlineMs);
    };
    const auto litBars = [&](int i) {
        int n = 0;
        for (int s = 0; s < 9; ++s)
            n += view->LevelPage()->Meter(i)->IsLit(s) ? 1 : 0;
        return n;
    };
    std::array<std::uint8_t, 15> status{};
    status[14] = std::uint8_t(g_nSelInput.load());  // the device plays the input the program shows
    dev.SetStatus(status);
    ASSERT_TRUE(pumpPolls(3));

    dev.MoveOutputLevel(true);
    long before = counter->Count();
    ASSERT_TRUE(pumpPolls(40));
    EXPECT_EQ(counter->Count(), before) << "the output page shows no levels";

    CLevel_Delay_Dlg &page = ShowLevelPage();
    const auto from = std::chrono::steady_clock::now();
    before = counter->Count();
    ASSERT_TRUE(pumpPolls(90));
    const long woken = counter->Count() - before;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    EXPECT_GE(woken, 1);
    EXPECT_LE(woken, seconds * CLevel_Delay_Dlg::kMetersPerSecond + 3);

    // The music stops at levels the meters do not show yet: they show them.
    dev.MoveOutputLevel(false);
    for (int i = 0; i < 8; ++i)
        status[std::size_t(6 + i)] = std::uint8_t((litBars(i) + 3 + i) % 10);
    dev.SetStatus(status);
    EXPECT_TRUE(WaitUntil([&] {
        for (int i = 0; i < 8; ++i)
            if (litBars(i) != status[std::size_t(6 + i)])
                return false;
        return true;
    }, kTestDeadlineMs));

    const struct {
        const char *name;
        std::function<void()> hide, show;
    } away[] = {
        {"the output page shown", [&] { view->OnPageButton(CVRX530View::IDC_PAGE_OUTPUT); },
         [&] { ShowLevelPage(); }},
        {"the window minimised", [&] { view->window()->showMinimized(); }, [&] { view->window()->showNormal(); }},
    };
    for (const auto &a : away) {
        SCOPED_TRACE(a.name);
        a.hide();
        QCoreApplication::processEvents();
        dev.MoveOutputLevel(true);
        ASSERT_TRUE(pumpPolls(3));
        before = counter->Count();
        ASSERT_TRUE(pumpPolls(40));
        EXPECT_EQ(counter->Count(), before);
        dev.MoveOutputLevel(false);
        a.show();
        EXPECT_TRUE(WaitUntil([&] { return counter->Count() > before; }, kTestDeadlineMs)) << "the meters are fed again";
    }
    EXPECT_TRUE(page.isVisible());
}

// Status replies asked for before the device took an input picked on the page, handled after the
// pick: the page's input buttons keep the pick instead of flipping back to the old input and again.
TEST_F(LevelPageE2E, StatusRepliesFromBeforeAnInputPickLeaveTheInputButtonsAlone)
{
    CLevel_Delay_Dlg &page = ShowLevelPage();
    const int before = g_nSelInput.load();
    ASSERT_NE(before, 3);
    std::array<std::uint8_t, 15> status{};
    status[14] = std::uint8_t(before);  // the device plays the input the program shows
    dev.SetStatus(status);
    PostEveryStatusReply();  // every reply says something new: each one reaches the view
    const auto checked = [&] {
        std::vector<int> on;
        for (int i = 0; i < kInputs; ++i)
            if (page.Button(IDC_INPUT_BUTTON + i)->GetCheck())
                on.push_back(i);
        return on;
    };
    {
        LetStatusRepliesPileUp(4);  // each reports the input from before the pick
        std::lock_guard lock(g_csLink);  // nothing newer is answered until the backlog is handled
        SendMessageTo(&page, WM_COMMAND, WPARAM(IDC_INPUT_BUTTON + 3), 0);  // the click on AUX1
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(checked(), std::vector<int>{3});
        EXPECT_EQ(g_nSelInput.load(), 3);
    }
    EXPECT_TRUE(WaitForDevice([](const zksim::Device &d) { return d.SysBlock(2)[0] == 3; }));
    // The device's next word is AUX1: still one check, on AUX1.
    LetStatusRepliesPileUp(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(checked(), std::vector<int>{3});
}

// The device takes an input picked on the page but goes on playing the one it played (chosen at its
// own panel meanwhile): its status says after the write what it said before the pick, and the page
// follows the device back to that input.
TEST_F(LevelPageE2E, APickTheDeviceDoesNotPlayIsUndoneByItsStatus)
{
    CLevel_Delay_Dlg &page = ShowLevelPage();
    const int before = g_nSelInput.load();
    ASSERT_NE(before, 3);
    dev.KeepPlayingInput(true);
    std::array<std::uint8_t, 15> status{};
    status[14] = std::uint8_t(before);
    dev.SetStatus(status);
    LetStatusRepliesPileUp(1);
    QCoreApplication::processEvents();

    {
        // The pick is made while a status request waits to go out: its reply, asked for before the
        // device had the pick, is passed over, and the next one is the device's word.
        std::unique_lock link(g_csLink);
        while (!view->Command().GetFront() || view->Command().GetFront()->Frame()[frame::kOffChannel] != SYS_STATUS) {
            link.unlock();
            QThread::yieldCurrentThread();
            link.lock();
        }
        QTest::mouseClick(page.Button(IDC_INPUT_BUTTON + 3), Qt::LeftButton);
    }
    ASSERT_EQ(g_nSelInput.load(), 3);
    EXPECT_TRUE(WaitForDevice([](const zksim::Device &d) { return d.SysBlock(2)[0] == 3; }));
    EXPECT_TRUE(WaitUntil([&] {
        return page.Button(IDC_INPUT_BUTTON + before)->GetCheck() && !page.Button(IDC_INPUT_BUTTON + 3)->GetCheck();
    }, kTestDeadlineMs));
    EXPECT_EQ(g_nSelInput.load(), before);
}

}  // namespace

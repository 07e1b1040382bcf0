// The Hi.Level mixing dialog: what each value shows, the switch that the main view's switch
// follows, and the SYS_INPUT writes its edits queue, driven as a user does.

#include "controls/BitButton.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/DeviceImage.h"
#include "panels/input/HiLevelMixing.h"
#include "panels/input/InputNoise.h"
#include "platform/qt/Language.h"
#include "protocol/CommandFrame.h"
#include "services/MixingSwitch.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <QTest>

#include <array>
#include <vector>

namespace {

// Every queued system command with the input block as it stood at that moment.
struct RecordingSync : CQuietDeviceSync {
    // Each entry pairs the command with a copy of g_SysBlock2 read at the moment it was queued, so
    // later writes to the block leave earlier entries as they were.
    struct Call {
        int command;
        std::array<std::uint8_t, 8> block;
    };
    std::vector<Call> calls;
    // The second argument is ignored; only the command and the block snapshot matter to these
    // tests.
    void QueueDeviceCommand(int command, int) override { calls.push_back({command, ReadSysBlock(g_SysBlock2)}); }
};

// Keeps every state the dialog pushes to the main view's switch, in call order, so a test can
// check the sequence as well as the final state.
struct ViewSwitch : IMixingSwitch {
    std::vector<int> states;
    void SetMixingSwitch(int on) override { states.push_back(on); }
};

// The fixture resets the device-image globals on both ends, so bytes written by one test never
// reach the next, and forces English text for the expected strings.
class HiLevelDialog : public ::testing::Test {
protected:
    HiLevelDialog()
    {
        QtTestApp();
        ResetDeviceImageGlobals();
        g_bChinese.store(0);
    }
    ~HiLevelDialog() override { ResetDeviceImageGlobals(); }

    // The dialog shown and active, so typed values commit.
    void Open(CInputNoise &dlg)
    {
        // The view double is attached before InitDialog, so any switch state the dialog pushes
        // from then on is recorded.
        dlg.m_pView = &view;
        dlg.InitDialog();
        dlg.show();
        dlg.activateWindow();
        // Typed values commit only in a shown, active dialog, so the wait has to succeed before
        // any Type call.
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dlg; }, kTestDeadlineMs));
    }
    // selectAll makes the typed text replace the old value, Return commits it, and the last
    // processEvents lets the handlers run before the test checks anything.
    void Type(CNumEdit *edit, const char *text)
    {
        edit->setFocus();
        QCoreApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    RecordingSync sync;
    ViewSwitch view;
};

// Each case writes a raw byte into the field's global and calls RefreshValues. Threshold and
// attenuation count up from 120 below zero, so 55 shows -65dBu and 108 shows 12dB. Release shows
// its byte as seconds, and the spin always reports the byte itself.
TEST_F(HiLevelDialog, EachValueShowsItsByteAtTheEndsOfItsRangeAndItsStartValue)
{
    CInputNoise dlg(sync);
    dlg.InitDialog();
    struct Case {
        int field;
        int value;
        const char *text;
    } cases[] = {
        {hilevel::Threshold, 0, "-120dBu"},  {hilevel::Threshold, 120, "0dBu"},  {hilevel::Threshold, 55, "-65dBu"},
        {hilevel::Attenuation, 0, "120dB"},  {hilevel::Attenuation, 120, "0dB"}, {hilevel::Attenuation, 108, "12dB"},
        {hilevel::Release, 2, "2s"},         {hilevel::Release, 30, "30s"},      {hilevel::Release, 3, "3s"},
    };
    for (const auto &c : cases) {
        hilevel::Byte(hilevel::kFields[static_cast<std::size_t>(c.field)]) = static_cast<std::uint8_t>(c.value);
        dlg.RefreshValues();
        EXPECT_EQ(dlg.Edit(c.field)->text().toStdString(), c.text) << "field " << c.field << " value " << c.value;
        EXPECT_EQ(dlg.Spin(c.field)->GetPos(), c.value);
    }
    // Refreshing reads the globals only, so a change here would mean the display path writes to
    // the device.
    EXPECT_TRUE(sync.calls.empty()) << "showing values queues nothing";
}

TEST_F(HiLevelDialog, TogglingTwiceQueuesTwoInputWritesAndTheViewSwitchFollows)
{
    CInputNoise dlg(sync);
    Open(dlg);
    // The message records that the off state is the byte 0xFF, which is what the second queued
    // block must carry.
    ASSERT_EQ(dlg.Switch()->GetCheck(), 0) << "mixing starts off (0xFF)";
    QTest::mouseClick(dlg.Switch(), Qt::LeftButton);
    // The click may be handled after later events, so the test waits for the frame instead of
    // reading the list right away.
    ASSERT_TRUE(WaitUntil([&] { return sync.calls.size() == 1; }, kTestDeadlineMs));
    EXPECT_EQ(dlg.Switch()->GetCheck(), 1);
    QTest::mouseClick(dlg.Switch(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return sync.calls.size() == 2; }, kTestDeadlineMs));
    EXPECT_EQ(sync.calls[0].command, SYS_INPUT);
    // Byte 4 of the input block carries the mixing switch: 1 when on, 0xFF when off.
    EXPECT_EQ(sync.calls[0].block[4], 1);
    EXPECT_EQ(sync.calls[1].command, SYS_INPUT);
    EXPECT_EQ(sync.calls[1].block[4], 0xFF);
    EXPECT_EQ(view.states, (std::vector<int>{1, 0}));
    EXPECT_EQ(dlg.Switch()->GetCheck(), 0);
}

TEST_F(HiLevelDialog, ATypedValueIsStoredAndQueuedOnceAndTheStoredValueQueuesNothing)
{
    CInputNoise dlg(sync);
    Open(dlg);
    // -65dBu converts back to byte 55, the start value, so nothing is stored or queued. -40dBu
    // then gives 120 − 40 = 80.
    Type(dlg.Edit(hilevel::Threshold), "-65");  // 55, the value already stored
    EXPECT_TRUE(sync.calls.empty());
    Type(dlg.Edit(hilevel::Threshold), "-40");
    ASSERT_TRUE(WaitUntil([&] { return !sync.calls.empty(); }, kTestDeadlineMs));
    EXPECT_EQ(g_nNoiseParam1.load(), 80);
    // The queued block already holds the new threshold in byte 5, so the global is written before
    // the command is queued.
    EXPECT_EQ(sync.calls.back().block[5], 80);
    EXPECT_EQ(dlg.Edit(hilevel::Threshold)->text().toStdString(), "-40dBu");
    // A single commit queues exactly one write.
    EXPECT_EQ(sync.calls.size(), 1u);

    // A release beyond the range is limited to it before it is stored.
    Type(dlg.Edit(hilevel::Release), "99");
    // 99 is limited to 30, the top of the release range, before it reaches g_nNoiseParamSec.
    ASSERT_TRUE(WaitUntil([&] { return sync.calls.size() == 2; }, kTestDeadlineMs));
    EXPECT_EQ(g_nNoiseParamSec.load(), 30);
    EXPECT_EQ(dlg.Edit(hilevel::Release)->text().toStdString(), "30s");
    EXPECT_TRUE(dlg.isVisible()) << "Enter never closes the dialog";
}

TEST_F(HiLevelDialog, WithTheHiLevelInputSelectedTheSwitchIsHiddenAndTheValuesStayEditable)
{
    // Input source 1 selects Hi.Level, so the dialog hides its own mixing switch. Values typed
    // after that are still stored and queued.
    g_nInputSource = 1;
    CInputNoise dlg(sync);
    Open(dlg);
    EXPECT_FALSE(dlg.Switch()->isVisible());
    Type(dlg.Edit(hilevel::Attenuation), "20");  // 120 − 20
    ASSERT_TRUE(WaitUntil([&] { return !sync.calls.empty(); }, kTestDeadlineMs));
    EXPECT_EQ(g_nNoiseParamDb.load(), 100);
}

// The inner scope destroys the dialog, so the last check runs after its destructor has cleared
// g_pInputNoiseDlg.
TEST_F(HiLevelDialog, EscapeKeepsTheDialogOpenAndTheGlobalNamesItWhileItLives)
{
    {
        CInputNoise dlg(sync);
        Open(dlg);
        EXPECT_EQ(g_pInputNoiseDlg, &dlg);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_EQ(g_pInputNoiseDlg, nullptr);
}

}  // namespace

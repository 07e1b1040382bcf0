// The output page's equaliser, channel and link handlers driven as a user drives them (typing,
// clicking, the strips' and graph's messages), with recording fakes of the services.
#include "services/PageRegistry.h"
#include "services/Services.h"
#include "controls/BitmapSlider.h"
#include "controls/CtrlMessages.h"
#include "controls/DELAC.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "controls/XPButton.h"
#include "model/DeviceImage.h"
#include "model/Filter.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/LinkGroups.h"
#include "model/OutputRoute.h"
#include "panels/output/CFStatic.h"
#include "panels/output/OutRoute_Dlg.h"
#include "panels/output/OutputDlg.h"
#include "panels/output/GainDlg.h"
#include "controls/BitButton.h"
#include "platform/GlobalData.h"
#include "platform/qt/WindowMessages.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/Deadline.h"

#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using RecordingSends = CRecordingChannelSends;

// Adds up every flag passed to SetPendingBlock5, so a test can count block-5 requests. Every other
// sync call is left to CQuietDeviceSync.
struct RecordingSync : CQuietDeviceSync {
    int block5 = 0;
    void SetPendingBlock5(int flag) override { block5 += flag; }
};

// Answers Yes or No as scripted (No when nothing is scripted) and keeps the questions.
struct ScriptedBoxes : IMessageBoxService {
    // Answers are taken from the front, one per question. Once they run out, each question gets
    // No.
    std::deque<int> answers;
    // Every question is kept in order, including those that got the default No.
    std::vector<std::string> asked;
    int ShowMessage(const std::string &text, unsigned, int) override
    {
        asked.push_back(text);
        if (answers.empty())
            return IDNO;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Each test builds a fresh document, fresh fakes and a fresh page.
struct PageEdits : ::testing::Test {
    CKTV_Data doc;
    RecordingSends sends;
    RecordingSync sync;
    ScriptedBoxes boxes;
    CPageRegistry pages;
    std::unique_ptr<COutputDlg> page;

    PageEdits()
    {
        // The Qt application must exist before any widget is made. The device-image globals are
        // process-wide, so they are reset here and again in the destructor to keep one test's
        // links and flags out of the next.
        QtTestApp();
        ResetDeviceImageGlobals();
        doc.InitLinkTable();
        // English texts, so that the question strings the tests compare match.
        g_bChinese = 0;
        page = std::make_unique<COutputDlg>(sends, sync, boxes, pages);
        page->SetKTVData(&doc);
        page->LoadChannelRecords();
        // The page is shown and activated so that focus changes and key clicks reach its edits. A
        // failed activation is ignored here and shows up later as focus expectations failing.
        page->show();
        page->activateWindow();
        (void)QTest::qWaitForWindowActive(page.get(), kTestDeadlineMs);
    }
    ~PageEdits() override
    {
        // The page is destroyed first, then the globals are cleared.
        page.reset();
        ResetDeviceImageGlobals();
    }
    // Neither helper checks for null, so tests pass only valid output and band indexes.
    CKTV_OutData &Out(int c) { return *doc.GetOut(c); }
    CFilter &Band(int c, int i) { return *Out(c).GetBand(i); }
    // Types text into an edit and commits it with Enter, which walks the focus on.
    static void Type(CNumEdit *edit, const QString &text)
    {
        // The events are processed so the edit holds the focus before its text is selected.
        // Selecting all makes the typed text replace the old value, and Return commits it.
        edit->setFocus();
        QCoreApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void Post(unsigned msg, WPARAM w, LPARAM l)
    {
        // The post is only queued. Processing events here runs the handler, so expectations right
        // after Post see its effect.
        page->Messages()->PostMessage(msg, w, l);
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST_F(PageEdits, TypingABandGainReachesTheLinkGroupAndMarksTheOutput)
{
    // Outputs 0 and 3 get the same link-group value, so they form one group. Output 1 keeps its
    // own value, and the page edits output 0 until a test selects another.
    g_LinkGroups[0] = g_LinkGroups[3] = 2;
    Type(page->GainEdit(4), "6");
    // The typed dB value lands as a gain code. The expectations in these tests fit 200 plus ten
    // per dB: "6" gives 260, "-3" gives 170, "4" gives 240, and an untouched band sits at 200.
    EXPECT_EQ(Band(0, 4).GetGainCode(), 260);
    EXPECT_EQ(Band(3, 4).GetGainCode(), 260) << "the linked output follows";
    // Output 1 is outside the group, so its band keeps the neutral 200.
    EXPECT_EQ(Band(1, 4).GetGainCode(), 200);
    EXPECT_EQ(page->BandSlider(4)->GetInvertedPos(), 260);
    // The output is flagged as modified, and the edited field stays highlighted after Enter has
    // moved the focus on.
    EXPECT_EQ(g_ChannelModified[0].load(), 1);
    EXPECT_EQ(page->HighlightedEdit(), page->GainEdit(4));

    // The same value again changes nothing on the band, but the output counts as edited.
    g_ChannelModified[0] = 0;
    // The band's change counter is read after this step, so the second, identical entry can be
    // compared against a settled baseline.
    Band(0, 4).StepSendFreq(0);
    const int changed = Band(0, 4).GetChanged();
    Type(page->GainEdit(4), "6");
    // An identical value leaves the band's counter alone, but the output is still flagged as
    // modified.
    EXPECT_EQ(Band(0, 4).GetChanged(), changed);
    EXPECT_EQ(g_ChannelModified[0].load(), 1);

    // The frequency edit reaches linked output 3 the same way the gain did.
    Type(page->FreqEdit(4), "1234");
    EXPECT_EQ(Band(0, 4).GetFreq(), 1234);
    EXPECT_EQ(Band(3, 4).GetFreq(), 1234);
}

TEST_F(PageEdits, TheBypassButtonShowsZeroAndBringsTheStoredGainBack)
{
    Type(page->GainEdit(2), "-3");
    ASSERT_EQ(Band(0, 2).GetGainCode(), 170);
    // Bypass makes the band neutral and shows the 0 dB code (200) in the spin. The stored -3 dB
    // (170) is kept for the second click to bring back to the spin and slider.
    QTest::mouseClick(page->BypassButton(2), Qt::LeftButton);
    EXPECT_EQ(Band(0, 2).IsNeutral(), 1);
    EXPECT_EQ(page->BypassButton(2)->GetCheck(), 1);
    EXPECT_EQ(page->GainSpin(2)->GetPos(), 200);
    QTest::mouseClick(page->BypassButton(2), Qt::LeftButton);
    EXPECT_EQ(Band(0, 2).IsNeutral(), 0);
    EXPECT_EQ(page->GainSpin(2)->GetPos(), 170);
    EXPECT_EQ(page->BandSlider(2)->GetInvertedPos(), 170);

    // A band at exactly 0 dB stays neutral: the button stays checked.
    QTest::mouseClick(page->BypassButton(9), Qt::LeftButton);
    QTest::mouseClick(page->BypassButton(9), Qt::LeftButton);
    EXPECT_EQ(page->BypassButton(9)->GetCheck(), 1);
}

TEST_F(PageEdits, AllBypassAsksFirstAndNoLeavesEverythingAsItWas)
{
    // The setup leaves band 0 at +4 dB and band 5 bypassed on its own before it is retyped. The
    // sends are cleared so that only what the all-bypass click sends is compared.
    Type(page->GainEdit(0), "4");
    QTest::mouseClick(page->BypassButton(5), Qt::LeftButton);  // band 5 bypassed on its own
    Type(page->GainEdit(5), "2");
    sends.calls.clear();

    // No answer is scripted, so the box answers No. Nothing changes and nothing is sent.
    QTest::mouseClick(page->AllBypassButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], "Whether ByPass All EQ?");
    EXPECT_EQ(Band(0, 0).IsNeutral(), 0) << "No changes nothing";
    EXPECT_EQ(page->AllBypassButton()->GetCheck(), 0);
    EXPECT_TRUE(sends.calls.empty());

    boxes.answers = {IDYES};
    QTest::mouseClick(page->AllBypassButton(), Qt::LeftButton);
    EXPECT_EQ(Band(0, 0).IsNeutral(), 1);
    EXPECT_EQ(page->AllBypassButton()->GetCheck(), 1);
    // A Yes sends the state first, then the whole channel, both for output 0.
    EXPECT_EQ(sends.calls, (std::vector<std::string>{"state 0", "channel 0"}));

    boxes.answers = {IDYES};
    QTest::mouseClick(page->AllBypassButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.asked.back(), "Whether Restore All EQ?");
    // Restoring all brings band 0 back to its +4 dB code (240) in both the band and its spin.
    EXPECT_EQ(Band(0, 0).GetGainCode(), 240);
    EXPECT_EQ(page->GainSpin(0)->GetPos(), 240);
    EXPECT_EQ(page->AllBypassButton()->GetCheck(), 0);

    // An output whose bands are all neutral: the button stays checked without a question.
    g_nSelOutput = 6;
    page->RefreshChannel();
    boxes.answers = {IDYES};
    QTest::mouseClick(page->AllBypassButton(), Qt::LeftButton);
    const std::size_t asked = boxes.asked.size();
    QTest::mouseClick(page->AllBypassButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.asked.size(), asked);
    EXPECT_EQ(page->AllBypassButton()->GetCheck(), 1);
}

TEST_F(PageEdits, ModeSwitchAndResetAskThenResetTheGroup)
{
    // The first click gets the default No, so the mode stays 0 and no reset is sent.
    QTest::mouseClick(page->EqModeButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.asked.back(), "Whether the PEQ Mode convert to GEQ Mode?");
    EXPECT_EQ(Out(0).GetEqMode(), 0);
    EXPECT_TRUE(sends.calls.empty());

    boxes.answers = {IDYES};
    // Yes switches output 0 to mode 1, disables the band frequency edits and sends one reset for
    // output 0.
    QTest::mouseClick(page->EqModeButton(), Qt::LeftButton);
    EXPECT_EQ(Out(0).GetEqMode(), 1);
    EXPECT_EQ(page->EqModeButton()->GetCheck(), 1);
    EXPECT_FALSE(page->FreqEdit(0)->isEnabled());
    EXPECT_EQ(sends.calls, (std::vector<std::string>{"reset 0"}));

    boxes.answers = {IDYES};
    QTest::mouseClick(page->ResetButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.asked.back(), "Whether the reset All EQ?");
    // The confirmed reset sends one more call, and the mode switched above is kept.
    EXPECT_EQ(sends.calls.size(), 2u);
    EXPECT_EQ(Out(0).GetEqMode(), 1) << "a reset keeps the mode";
}

TEST_F(PageEdits, AClickOnABandOfTheGraphCopiesItToTheGroupAndMarksTheOutput)
{
    // Outputs 0 and 1 share group 3. Band 6 of output 1 is given a different frequency, bandwidth
    // and gain, so a copy from output 0 shows in all three.
    g_LinkGroups[0] = g_LinkGroups[1] = 3;
    Band(1, 6).SetFreq(300, 1);
    Band(1, 6).SetBandwidthIndex(20);
    Band(1, 6).SetGainCode(150);
    // Raised above its neighbours, so that the pointer finds its marker alone.
    Band(0, 6).SetBandwidthIndex(120);
    Band(0, 6).SetGainCode(250);
    const int freq = Band(0, 6).GetFreq();
    g_ChannelModified[0] = 0;

    // Press and release without a move: nothing is dragged, the group still takes the band.
    CCFStatic *graph = page->Graph();
    // The marker rectangle is in the graph's own coordinates, so its centre can be handed straight
    // to the mouse events.
    const CRect r = Band(0, 6).GetMarkerRect();
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // A move to the marker comes before the press, as with a real pointer.
    QTest::mouseMove(graph, at);
    QTest::mousePress(graph, Qt::LeftButton, {}, at);
    QTest::mouseRelease(graph, Qt::LeftButton, {}, at);
    // The graph sets its released flag at once on release. The page clears it later, when it
    // handles the report, so the test polls instead of reading it straight away.
    ASSERT_EQ(graph->GetReleased(), 1);
    // The page clears the released flag when it handles the graph's report.
    ASSERT_TRUE(WaitUntil([&] { return graph->GetReleased() == 0; }, kTestDeadlineMs));
    EXPECT_EQ(g_ChannelModified[0].load(), 1);
    // Output 1's band now equals output 0's band 6 in frequency, bandwidth and gain.
    EXPECT_EQ(Band(1, 6).GetFreq(), freq);
    EXPECT_EQ(Band(1, 6).GetBandwidthIndex(), 120);
    EXPECT_EQ(Band(1, 6).GetGainCode(), 250);
    EXPECT_EQ(Band(0, 6).GetGainCode(), 250) << "the click moved nothing";
    EXPECT_EQ(page->GainSpin(6)->GetPos(), 250);
    EXPECT_EQ(page->HighlightedEdit(), page->GainEdit(6));
    // The focus moves to the band's gain edit asynchronously, so the test polls for it.
    EXPECT_TRUE(WaitUntil([&] { return page->GainEdit(6)->hasFocus(); }, kTestDeadlineMs));
    // Items that name no element are ignored.
    Post(WM_CURVE_BAND_CHANGED, 40, 0x300);
    Post(WM_CURVE_BAND_CHANGED, WPARAM(-1), 0x300);
}

TEST_F(PageEdits, StripMessagesChangeTheirOutputAndCheckTheIndex)
{
    // Outputs 2 and 3 are marked as a bridged pair, so a mute on either reaches the other.
    g_BtlPair[2] = g_BtlPair[3] = 1;
    Post(WM_OUTSTRIP_MUTE, 2, 0);
    EXPECT_EQ(Out(2).GetOn(), 0);
    EXPECT_EQ(Out(3).GetOn(), 0) << "the bridged partner follows";
    Post(WM_OUTSTRIP_MUTE, 3, 1);
    EXPECT_EQ(Out(3).GetOn(), 1);
    // Output 4 is not part of the pair and keeps its default on state.
    EXPECT_EQ(Out(4).GetOn(), 1);

    Out(5).SetOn(0);
    Post(WM_OUTSTRIP_GAIN, 5, 300);
    EXPECT_EQ(Out(5).GetGain(), 300);
    EXPECT_EQ(Out(5).GetOn(), 1) << "a new gain sounds again";
    Post(WM_OUTSTRIP_DELAY, 6, 96);
    EXPECT_EQ(Out(6).GetDelay(), 96);
    Post(WM_OUTSTRIP_PHASE, 6, 1);
    EXPECT_EQ(Out(6).GetPolarity(), 1);

    Post(WM_OUTSTRIP_ROUTE3, 4, 1);
    // ROUTE3 on output 4 sets route bit [4][0], and ROUTE4 sets [4][4].
    EXPECT_EQ(g_OutRouteBits[4][0].load(), 1);
    Post(WM_OUTSTRIP_ROUTE4, 4, 1);
    EXPECT_EQ(g_OutRouteBits[4][4].load(), 1);

    // Indexes outside 0..7 from a message change nothing and crash nothing.
    for (unsigned msg : {WM_OUTSTRIP_MUTE, WM_OUTSTRIP_GAIN, WM_OUTSTRIP_PHASE, WM_OUTSTRIP_DELAY, WM_OUTSTRIP_ROUTE1,
                         WM_OUTSTRIP_PASTE, WM_LINKDLG_APPLY})
        for (WPARAM bad : {WPARAM(8), WPARAM(-1), WPARAM(1000)})
            Post(msg, bad, 1);
    EXPECT_TRUE(sends.calls.empty());
}

TEST_F(PageEdits, MasterVolumeComesFromTheMessage)
{
    g_bMasterOn = 0;
    // A volume of 30 turns the master on and asks once for block 5.
    Post(WM_GAINDLG_CHANGED, 2812, 30);
    EXPECT_EQ(static_cast<int>(g_nMasterVolume), 30);
    EXPECT_EQ(g_bMasterOn.load(), 1);
    EXPECT_EQ(sync.block5, 1);
    // The same volume again leaves the block-5 count at 1.
    Post(WM_GAINDLG_CHANGED, 2812, 30);
    EXPECT_EQ(sync.block5, 1) << "an unchanged volume sends nothing";
}

TEST_F(PageEdits, LinkEditorApplyCopiesSilently)
{
    // The device is marked online for the apply.
    g_bDeviceOnline = 1;
    // The editor wrote the masks into the strips; the page takes them over as link values.
    page->Strip(1)->SetLinkMask(0b10010);
    page->Strip(4)->SetLinkMask(0b10010);
    Post(WM_LINKDLG_APPLY, 1, WPARAM(-1));
    EXPECT_EQ(g_LinkGroups[4].load(), 0b10010);
    EXPECT_EQ(sends.calls, (std::vector<std::string>{"mute 18", "copy-all 1,4", "unmute 18"}));
}

TEST_F(PageEdits, StripsShowWhatAStripGainAndTheDelayUnitChanged)
{
    // Outputs 1 and 6 share group 4, so a strip gain on output 1 must show on strip 6 too, and not
    // on strip 2.
    g_LinkGroups[1] = g_LinkGroups[6] = 4;
    Out(1).SetOn(0);
    page->Strip(1)->SetMute(0);
    Post(WM_OUTSTRIP_GAIN, 1, 450);
    EXPECT_EQ(page->Strip(1)->GetOn(), 1) << "the strip shows the output sounding again";
    EXPECT_EQ(page->Strip(6)->GetGain(), 450) << "the linked output's strip shows its new gain";
    EXPECT_NE(page->Strip(2)->GetGain(), 450);

    // Unit 2 sets every strip's delay edit to type 1. The later unit 9 is ignored and leaves type
    // 1 in place.
    Post(WM_GAINDLG_SELECT, COutputDlg::IDC_DELAY_UNIT, 2);
    for (int i = 0; i < COutputDlg::kOutputs; ++i)
        EXPECT_EQ(page->Strip(i)->DelayEdit()->GetType(), 1) << i;
    Post(WM_GAINDLG_SELECT, COutputDlg::IDC_DELAY_UNIT, 9);
    EXPECT_EQ(page->Strip(0)->DelayEdit()->GetType(), 1) << "an unknown unit changes nothing";

    // A new master volume unchecks the master strip's mute button.
    page->MasterStrip()->MuteButton()->SetCheck(1);
    Post(WM_GAINDLG_CHANGED, 2812, 12);
    EXPECT_EQ(page->MasterStrip()->MuteButton()->GetCheck(), 0);
}

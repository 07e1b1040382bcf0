// The input page driven as a user drives it: the input, AUX mode, Hi.Level and main-source
// choices against the input block and the frames they queue, and the input equaliser's band
// edits, toggles, all-bypass, reset, PEQ/GEQ switch and key walk against the music input's record.
#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/BtnPng.h"
#include "controls/CtrlMessages.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "controls/XPButton.h"
#include "model/DataDefine.h"
#include "model/DeviceImage.h"
#include "model/Filter.h"
#include "model/KTV_Data.h"
#include "model/ModeItemTable.h"
#include "model/Music_InData.h"
#include "panels/input/InMode_Dlg.h"
#include "panels/input/InPutDlg.h"
#include "panels/input/InputChoice.h"
#include "panels/input/InputConnectors.h"
#include "panels/input/InputMessages.h"
#include "panels/output/CFStatic.h"
#include "platform/GlobalData.h"
#include "platform/qt/WindowMessages.h"
#include "protocol/CommandFrame.h"
#include "services/PageRegistry.h"
#include "services/Services.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/Deadline.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace {

// Every queued system command with the input block as it stood when it was queued.
struct RecordingSync : CQuietDeviceSync {
    // Holds the input block as it stood at queue time, by value, so one queued frame can be told
    // apart from the next.
    struct Queued {
        int command;
        std::array<std::uint8_t, 8> block2;
    };
    std::vector<Queued> queued;
    void QueueDeviceCommand(int command, int) override { queued.push_back({command, ReadSysBlock(g_SysBlock2)}); }
    // Gives only the command codes in queue order, for comparing whole sequences such as volume
    // first, then input.
    std::vector<int> Commands() const
    {
        std::vector<int> c;
        for (const auto &q : queued)
            c.push_back(q.command);
        return c;
    }
};

// Resets the input's bands as the view's service does, and records the call.
struct ResettingSends : CRecordingChannelSends {
    // Set by the fixture before the page is made; ResetInputEq reads it unchecked.
    CKTV_Data *doc = nullptr;
    // Records the call through the base class first, then resets the bands in the document, so the
    // page redraws from bands that really were reset.
    void ResetInputEq(int input) override
    {
        CRecordingChannelSends::ResetInputEq(input);
        doc->GetMusicIn(input)->ResetEqBands();
    }
};

// Answers come off the front of the queue; once it is empty every box is answered IDNO. Each text
// is recorded, so a test can count how many times it was asked.
struct ScriptedBoxes : IMessageBoxService {
    std::deque<int> answers;
    std::vector<std::string> asked;
    int ShowMessage(const std::string &text, unsigned, int) override
    {
        asked.push_back(text);
        const int a = answers.empty() ? IDNO : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
};

// The connector picture as the page sees it.
struct FakeConnectors : IInputConnectors {
    // Each call is recorded together with the global it depends on, read at the moment of the
    // call, so the order of global writes and picture updates shows up.
    std::vector<std::string> calls;
    void ShowAuxButtons() override { calls.push_back("aux " + std::to_string(g_nInputGroup.load())); }
    void CheckSelectedInput() override { calls.push_back("check " + std::to_string(g_nSelInput.load())); }
    void ShowPhoneButton(bool show) override { calls.push_back(show ? "phone on" : "phone off"); }
    void ShowSpdifButton(bool show) override { calls.push_back(show ? "spdif on" : "spdif off"); }
    void RedrawButtons() override { calls.push_back("redraw"); }
};

// The page is declared last and reset first in the destructor, so it never outlives the document,
// the doubles or the globals it reads.
struct InputPage : ::testing::Test {
    CKTV_Data doc;
    ResettingSends sends;
    RecordingSync sync;
    ScriptedBoxes boxes;
    std::unique_ptr<CInPutDlg> page;

    // The globals are set before Make because the page reads input, AUX group, language and online
    // state while it is built. sends.doc must be set before any reset reaches the double.
    InputPage()
    {
        QtTestApp();
        ResetDeviceImageGlobals();
        g_ModeItemTable.Init();
        g_nSelInput = 0;
        g_nInputGroup = 0;
        g_bChinese = 0;
        g_bDeviceOnline = 1;
        sends.doc = &doc;
        Make();
    }
    ~InputPage() override
    {
        // The page goes before the globals it reads are reset, and before the mode table is put
        // back to its start values.
        page.reset();
        g_bDeviceOnline = 0;
        ResetDeviceImageGlobals();
        g_ModeItemTable.Init();
    }
    // Make is called again by tests that change a global the page only reads when it is built,
    // such as the input layout or the selected input.
    void Make()
    {
        page = std::make_unique<CInPutDlg>(sends, sync, boxes);
        page->SetKTVData(&doc);
        page->ShowSelectedInput();
        page->show();
        page->activateWindow();
        EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == page.get(); }, kTestDeadlineMs));
    }
    CMusic_InData &In(int n) { return *doc.GetMusicIn(n); }
    CFilter &Band(int n, int i) { return *In(n).GetBand(i); }
    // processEvents lets messages posted by the click handler, such as the refresh that moves the
    // check, run before the test looks.
    void Click(QAbstractButton *b)
    {
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static void Type(CNumEdit *edit, const QString &text)
    {
        edit->setFocus();
        QCoreApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Goes through the page's own message queue, as another window would, then delivers it.
    void Post(unsigned msg, WPARAM w, LPARAM l)
    {
        page->Messages()->PostMessage(msg, w, l);
        QCoreApplication::processEvents();
    }
    // Lists every input button whose check is set. A correct page gives exactly one index, so a
    // stale check shows up as a second entry.
    std::vector<int> Checked() const
    {
        std::vector<int> c;
        for (int n = 0; n < CInPutDlg::kInputs; ++n)
            if (page->InputButton(n)->GetCheck())
                c.push_back(n);
        return c;
    }
};

}  // namespace

// ---- the input choices -----------------------------------------------------------------------------

TEST_F(InputPage, AnInputButtonWritesTheInputBlockAndMovesTheCheck)
{
    EXPECT_EQ(Checked(), std::vector<int>{0});
    // Clicking input 3 sets both the selection and the source, and queues one SYS_INPUT whose
    // block byte 0 already holds 3.
    Click(page->InputButton(3));
    EXPECT_EQ(g_nSelInput.load(), 3);
    EXPECT_EQ(g_nInputSource.load(), 3);
    ASSERT_EQ(sync.Commands(), std::vector<int>{SYS_INPUT});
    EXPECT_EQ(sync.queued[0].block2[0], 3) << "the frame carries the new input";
    EXPECT_EQ(Checked(), std::vector<int>{3}) << "the posted refresh unchecks the previous input";
    EXPECT_EQ(page->Graph()->GetMode(), CCFStatic::kModeMusic);

    // The input already selected queues nothing.
    sync.queued.clear();
    // Clicking the input already selected queues nothing.
    Click(page->InputButton(3));
    EXPECT_TRUE(sync.queued.empty());
    EXPECT_EQ(Checked(), std::vector<int>{3});
}

TEST_F(InputPage, PickingAnInputLeavesTheAlternateModeWithAVolumeWriteFirst)
{
    // In the alternate mode, even the selected input leaves it with a SYS_VOLUME frame. A
    // different input adds its SYS_INPUT after the volume frame, never before.
    g_bAltInputMode = 1;
    Click(page->InputButton(0));  // the input already selected
    EXPECT_EQ(g_bAltInputMode.load(), 0);
    EXPECT_EQ(sync.Commands(), std::vector<int>{SYS_VOLUME});

    g_bAltInputMode = 1;
    sync.queued.clear();
    Click(page->InputButton(2));
    EXPECT_EQ(sync.Commands(), (std::vector<int>{SYS_VOLUME, SYS_INPUT}));
    EXPECT_TRUE(page->EqModeButton()->isEnabled());
}

TEST_F(InputPage, TheAlternateModeLocksTheEqualiserUntilAnInputIsPicked)
{
    g_bAltInputMode = 1;
    // The message comment says an input above 6 only applies the flag, so 99 locks the equaliser
    // controls and leaves the selection at 0.
    Post(WM_INPUT_REFRESH, 1, 99);  // an input above 6 only applies the flag
    EXPECT_FALSE(page->EqModeButton()->isEnabled());
    EXPECT_FALSE(page->GainEdit(0)->isEnabled());
    EXPECT_FALSE(page->WorkButton(3)->isEnabled());
    EXPECT_EQ(g_nSelInput.load(), 0);
    // The mode already in force queues no input frame; it only refreshes, which ends the alternate
    // mode and unlocks the gains.
    Click(page->AuxModeButton(0));  // the mode in force: only the refresh, and the mode is left
    EXPECT_EQ(g_bAltInputMode.load(), 0);
    EXPECT_TRUE(page->GainEdit(0)->isEnabled());
    EXPECT_EQ(sync.Commands(), std::vector<int>{SYS_VOLUME});
}

TEST_F(InputPage, AConnectorPickQueuesTheInputBlockEvenForTheSelectedInput)
{
    // The fake picture records what the page asks of it, and the page places the attached widget
    // at (221, 462).
    FakeConnectors connectors;
    auto *picture = new QWidget;
    picture->resize(860, 175);
    page->AttachConnectorPicture(picture, &connectors);
    EXPECT_EQ(picture->pos(), QPoint(221, 462));
    // Unlike the input button, a connector pick queues SYS_INPUT even for input 0, the one already
    // selected. Picking 4 then queues a second frame and ends with a check call on the picture.
    PostMessageTo(page.get(), WM_INMODE_SELECT, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(sync.Commands(), std::vector<int>{SYS_INPUT});
    PostMessageTo(page.get(), WM_INMODE_SELECT, 0, 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(sync.Commands(), (std::vector<int>{SYS_INPUT, SYS_INPUT}));
    EXPECT_EQ(g_nSelInput.load(), 4);
    EXPECT_EQ(connectors.calls.back().substr(0, 5), "check");
    EXPECT_EQ(Checked(), std::vector<int>{4});
}

TEST_F(InputPage, ThePagesOwnConnectorPictureSelectsInputsAndFollowsTheAuxMode)
{
    // The page builds its own connector picture at kConnectorX and kConnectorY. Button 2707 is
    // AUX2 of mode 0, so it selects input 4.
    auto *picture = qobject_cast<CInMode_Dlg *>(page->ConnectorPicture());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pos(), QPoint(CInPutDlg::kConnectorX, CInPutDlg::kConnectorY));
    picture->OnConnectorButton(2707);  // AUX2 of mode 0
    QCoreApplication::processEvents();
    EXPECT_EQ(g_nSelInput.load(), 4);
    EXPECT_EQ(sync.Commands(), std::vector<int>{SYS_INPUT});
    EXPECT_EQ(Checked(), std::vector<int>{4});
    // In AUX mode 2, AUX2's button is hidden and the six-channel AUX1 button 2713 is shown and
    // checked for the moved selection.
    Click(page->AuxModeButton(2));
    EXPECT_FALSE(picture->Button(2707)->isVisible());
    EXPECT_TRUE(picture->Button(2713)->isVisible());
    EXPECT_NE(picture->Button(2713)->GetCheck(), 0) << "the six-channel AUX1 holds the selection";
}

TEST_F(InputPage, AnAuxModeMovesAnInputItLacksToAux1InOneFrame)
{
    // Each case lists the mode clicked, the input selected beforehand, the input expected
    // afterwards and the buttons the mode hides. The page is rebuilt for each case with group 0
    // and that selection, so the click's frame is the only one queued.
    const struct {
        int mode, selected, input;
        std::vector<int> hidden;
    } cases[] = {
        {2, 5, 3, {4, 5}},  // AUX3 in the six-channel mode becomes AUX1
        {1, 4, 4, {5}},     // AUX2 stays in mode 1
        {1, 5, 3, {5}},
        {2, 1, 1, {4, 5}},  // inputs outside AUX stay
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from input " << c.selected);
        g_nInputGroup = 0;
        g_nInputGroupByte = 0;
        g_nSelInput = c.selected;
        page.reset();
        Make();
        sync.queued.clear();
        Click(page->AuxModeButton(c.mode));
        EXPECT_EQ(g_nSelInput.load(), c.input);
        EXPECT_EQ(g_nInputGroup.load(), c.mode);
        ASSERT_EQ(sync.Commands(), std::vector<int>{SYS_INPUT});
        // Block byte 0 carries the input and byte 1 the mode. Mode 2 from input 5 gives bytes 3
        // and 2, with buttons 4 and 5 hidden.
        EXPECT_EQ(sync.queued[0].block2[0], c.input);
        EXPECT_EQ(sync.queued[0].block2[1], c.mode);
        for (int n = 0; n < CInPutDlg::kInputs; ++n)
            EXPECT_EQ(page->InputButton(n)->isVisible(),
                      std::find(c.hidden.begin(), c.hidden.end(), n) == c.hidden.end())
                << "input " << n;
        EXPECT_EQ(page->AuxModeButton(c.mode)->GetCheck(), 1);
    }
    // Back to mode 0: every input button again, the input kept.
    Click(page->AuxModeButton(0));
    // The last case left input 1 selected, and mode 0 keeps any input.
    EXPECT_EQ(g_nSelInput.load(), 1);
    for (int n = 0; n < CInPutDlg::kInputs; ++n)
        EXPECT_TRUE(page->InputButton(n)->isVisible());
}

// Checks the pure helpers directly. InputAfterAuxMode maps an AUX mode and an input to the input
// that stays selected. PlanLayout gives each button's slot, -1 for none; layout 0 matches the
// layout-zero page test below, and layouts 3 and 9 ask to keep the current one.
TEST(InputChoice, AuxModeRemapAndLayouts)
{
    // Mode 0 never changes the input; none (6) becomes AUX1 where a mode lacks inputs.
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(inchoice::InputAfterAuxMode(0, n), n);
    // Input 6, none, becomes 3 in modes 1 and 2. Mode 2 also folds input 4 into 3 and keeps input
    // 2.
    EXPECT_EQ(inchoice::InputAfterAuxMode(1, 6), 3);
    EXPECT_EQ(inchoice::InputAfterAuxMode(2, 6), 3);
    EXPECT_EQ(inchoice::InputAfterAuxMode(2, 4), 3);
    EXPECT_EQ(inchoice::InputAfterAuxMode(2, 2), 2);
    EXPECT_EQ(inchoice::PlanLayout(0).slot, (std::array<int, 6>{-1, 0, -1, 1, 2, 3}));
    EXPECT_EQ(inchoice::PlanLayout(1).slot, (std::array<int, 6>{-1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(inchoice::PlanLayout(2).slot, (std::array<int, 6>{0, 1, -1, 2, 3, 4}));
    EXPECT_TRUE(inchoice::PlanLayout(3).keep);
    EXPECT_TRUE(inchoice::PlanLayout(9).keep);
}

// A selection posted by another window updates the globals and the checks but queues nothing, and
// code 40 is ignored. SetInputAndGroup refuses input 5 in mode 2, which lacks AUX3, and accepts
// input 4 in mode 1 with one frame that carries both values.
TEST_F(InputPage, SelectionsFromOtherWindowsSendNothingAndRefuseCodesTheBlockCannotHold)
{
    Post(WM_INPUT_SELECT, 0, 5);
    EXPECT_EQ(g_nSelInput.load(), 5);
    EXPECT_EQ(g_nInputSource.load(), 5);
    EXPECT_EQ(Checked(), std::vector<int>{5});
    Post(WM_INPUT_SELECT, 0, 40);
    EXPECT_EQ(g_nInputSource.load(), 5) << "no such input";
    EXPECT_TRUE(sync.queued.empty());

    page->SetInputAndGroup(2, 5);  // mode 2 has no AUX3
    EXPECT_EQ(g_nInputGroup.load(), 0);
    EXPECT_TRUE(sync.queued.empty());
    page->SetInputAndGroup(1, 4);
    EXPECT_EQ(g_nInputGroup.load(), 1);
    ASSERT_EQ(sync.Commands(), std::vector<int>{SYS_INPUT});
    EXPECT_EQ(sync.queued[0].block2[0], 4);
    EXPECT_EQ(sync.queued[0].block2[1], 1);
    EXPECT_FALSE(page->InputButton(5)->isVisible());
}

// The event is sent straight to the page after g_bChinese is set, so every bitmap must be chosen
// again from the new language and the current selection.
TEST_F(InputPage, ALanguageChangeSwapsEveryLanguageImage)
{
    Click(page->InputButton(3));
    g_bChinese = 1;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page.get(), &change);
    EXPECT_EQ(page->SourceButton()->CurrentBitmap(), 3100 + kModeSourceOff);
    EXPECT_EQ(page->InputButton(3)->CurrentBitmap(), 8153) << "the checked Chinese AUX1";
    EXPECT_EQ(page->TitlePicture()->CurrentBitmap(), 459 + 3);
    EXPECT_EQ(page->EqModeButton()->CurrentBitmap(), 744);
    g_bChinese = 0;
}

TEST_F(InputPage, LayoutZeroHidesSpdifAndPhoneAndKeepsTheSelection)
{
    // The layout is read only while the page is built, hence the rebuild. Inputs 0 and 2 lose
    // their slots, but input 0 stays selected and checked while hidden.
    g_nInputLayout = 0;
    page.reset();
    Make();
    EXPECT_FALSE(page->InputButton(0)->isVisible());
    EXPECT_FALSE(page->InputButton(2)->isVisible());
    EXPECT_EQ(page->InputButton(1)->pos(), CInPutDlg::InputSlot(0).topLeft());
    EXPECT_EQ(page->InputButton(5)->pos(), CInPutDlg::InputSlot(3).topLeft());
    EXPECT_EQ(g_nSelInput.load(), 0);
    EXPECT_EQ(page->InputButton(0)->GetCheck(), 1) << "the hidden S/PDIF input stays selected";
}

TEST_F(InputPage, HiLevelModeAndMainSource)
{
    // Hi.Level button 1 sets g_nInputOption and block byte 3 to 1. A second click on the same
    // button queues nothing.
    Click(page->HiLevelButton(1));
    EXPECT_EQ(g_nInputOption.load(), 1);
    EXPECT_EQ(page->HiLevelButton(1)->GetCheck(), 1);
    EXPECT_EQ(page->HiLevelButton(0)->GetCheck(), 0);
    ASSERT_EQ(sync.Commands(), std::vector<int>{SYS_INPUT});
    EXPECT_EQ(sync.queued[0].block2[3], 1);
    Click(page->HiLevelButton(1));  // already two-way
    EXPECT_EQ(sync.queued.size(), 1u);

    // S/PDIF selected in AUX mode 0: the menu grays S/PDIF alone.
    page->OnMixerButton();
    const QList<QAction *> items = page->SourceMenu()->actions();
    ASSERT_EQ(items.size(), 7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(items[k]->isEnabled(), k != 0) << "item " << k;
    page->SourceMenu()->hide();
    // The menu is hidden and item 1 triggered directly, which sets main source 1, queues a second
    // frame and changes the source bitmap.
    items[1]->trigger();  // Hi.Level
    EXPECT_EQ(g_ModeItemTable.mainSource, 1);
    EXPECT_EQ(sync.queued.size(), 2u);
    EXPECT_EQ(page->SourceButton()->CurrentBitmap(), 3121);

    // Hi.Level chosen as the input: the main source Hi.Level is not offered there and turns OFF.
    Click(page->InputButton(1));
    EXPECT_EQ(g_ModeItemTable.mainSource, kModeSourceOff);
    EXPECT_EQ(page->SourceButton()->CurrentBitmap(), 3126);
}

// ---- the input equaliser -----------------------------------------------------------------------

TEST_F(InputPage, BandEditsReachTheSelectedInputAndAreMarkedForSending)
{
    // Gain codes are 200 at 0 dB and move 10 per dB, so typing 6 on input 3 stores 200 + 6 × 10 =
    // 260, marks band 4 changed and leaves input 0's band 4 at 200.
    Click(page->InputButton(3));
    Type(page->GainEdit(4), "6");
    EXPECT_EQ(Band(3, 4).GetGainCode(), 260);
    EXPECT_NE(Band(3, 4).GetChanged(), 0) << "marked for the worker";
    EXPECT_EQ(Band(0, 4).GetGainCode(), 200) << "another input keeps its band";
    EXPECT_EQ(page->BandSlider(4)->GetInvertedPos(), 260);
    EXPECT_EQ(page->HighlightedEdit(), page->GainEdit(4));
    EXPECT_EQ(page->WorkButton(4)->GetCheck(), 0);

    Type(page->FreqEdit(2), "1000");
    EXPECT_EQ(Band(3, 2).GetFreq(), 1000);
    const int q = Band(3, 2).GetBandwidthIndex();
    // Only a change is checked, since the Q-to-index table is not spelled out here.
    Type(page->QEdit(2), "8.0");
    EXPECT_NE(Band(3, 2).GetBandwidthIndex(), q);

    // The slider: a gain of 0 dB makes the band neutral and checks its toggle.
    page->BandSlider(4)->SetInvertedPos(200);
    // The test moves the slider itself, then posts the message the slider would send. 200 is 0 dB,
    // so the band becomes neutral and its toggle checks.
    Post(WM_SLIDER_POS_CHANGED, CInPutDlg::IDC_BAND_SLIDER + 4, 0);
    EXPECT_EQ(Band(3, 4).GetGainCode(), 200);
    EXPECT_EQ(page->WorkButton(4)->GetCheck(), 1);
}

TEST_F(InputPage, BandTogglesShowZeroAndBringTheGainBack)
{
    // Code 250 is 5 dB. The toggle shows 0.0 and centres the slider, but the record keeps 5.0, so
    // toggling back restores the spin to 250.
    Band(0, 5).SetGainCode(250);
    page->RefreshInput();
    Click(page->WorkButton(5));
    EXPECT_EQ(page->WorkButton(5)->GetCheck(), 1);
    EXPECT_EQ(page->GainEdit(5)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(page->BandSlider(5)->GetInvertedPos(), 200);
    EXPECT_DOUBLE_EQ(Band(0, 5).GetGain(), 5.0) << "the record keeps its gain";
    Click(page->WorkButton(5));
    EXPECT_EQ(page->WorkButton(5)->GetCheck(), 0);
    EXPECT_EQ(page->GainSpin(5)->GetPos(), 250);

    // A band at exactly 0 dB is neutral: its toggle stays checked.
    Click(page->WorkButton(6));
    // Band 6 starts at 200, 0 dB, which already counts as neutral, so the click leaves its toggle
    // checked.
    EXPECT_EQ(page->WorkButton(6)->GetCheck(), 1);
}

TEST_F(InputPage, BypassAllAsksAndRestoresOnNo)
{
    // Band 1 at +6 dB keeps all-bypass unchecked. Band 2 is at +4 dB but switched off by its own
    // toggle.
    Band(0, 1).SetGainCode(260);
    Band(0, 2).SetGainCode(240);
    Band(0, 2).SetZero(1);  // switched off by its own toggle
    page->RefreshInput();
    ASSERT_EQ(page->AllBypassButton()->GetCheck(), 0);

    // Answering No undoes the bypass, leaves band 2 off as its own toggle set it, and sends
    // nothing.
    boxes.answers = {IDNO};
    Click(page->AllBypassButton());
    EXPECT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(page->AllBypassButton()->GetCheck(), 0);
    EXPECT_FALSE(In(0).IsAllBypassed()) << "No puts every band back";
    EXPECT_NE(Band(0, 2).IsNeutral(), 0) << "the band switched off on its own stays off";
    EXPECT_TRUE(sends.calls.empty());

    // Yes bypasses every band and sends the input once. The next Yes releases it: band 1 gets 260
    // back, and band 2 stays toggled off with its spin at 200.
    boxes.answers = {IDYES};
    Click(page->AllBypassButton());
    EXPECT_EQ(page->AllBypassButton()->GetCheck(), 1);
    EXPECT_TRUE(In(0).IsAllBypassed());
    EXPECT_EQ(page->WorkButton(1)->GetCheck(), 1);
    EXPECT_EQ(sends.calls, std::vector<std::string>{"input 0"});

    boxes.answers = {IDYES};
    Click(page->AllBypassButton());
    EXPECT_EQ(page->AllBypassButton()->GetCheck(), 0);
    EXPECT_EQ(page->GainSpin(1)->GetPos(), 260);
    EXPECT_EQ(page->WorkButton(2)->GetCheck(), 1);
    EXPECT_EQ(page->GainSpin(2)->GetPos(), 200);
}

TEST_F(InputPage, ReleasingBypassAllOfAFlatEqualiserIsRefusedSilently)
{
    // A fresh document has every band at 0 dB, so all-bypass starts checked. Releasing it is
    // refused before any box is shown, and nothing is sent.
    ASSERT_TRUE(In(0).IsAllBypassed());  // every band at 0 dB
    page->RefreshInput();
    ASSERT_EQ(page->AllBypassButton()->GetCheck(), 1);
    Click(page->AllBypassButton());
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(page->AllBypassButton()->GetCheck(), 1);
    EXPECT_TRUE(sends.calls.empty());
}

TEST_F(InputPage, PeqToGeqAskedYesResetsTheBandsToTheGeqCentres)
{
    // Band 3 is moved off its default so the switch to GEQ visibly resets it. Answering No keeps
    // PEQ, the frequency edits and 777.
    Band(0, 3).SetFreq(777, 1);
    Band(0, 3).SetGainCode(300);
    page->RefreshInput();

    boxes.answers = {IDNO};
    Click(page->EqModeButton());
    EXPECT_EQ(In(0).GetEqMode(), 0);
    EXPECT_TRUE(page->FreqEdit(0)->isVisible());
    EXPECT_EQ(Band(0, 3).GetFreq(), 777);

    // Yes switches to GEQ, hides the frequency and Q edits and moves each gain edit to the
    // frequency edit's place. The bands end at the 15 GEQ centres at 0 dB, with one reset call to
    // the double that resets the document.
    boxes.answers = {IDYES};
    Click(page->EqModeButton());
    EXPECT_EQ(In(0).GetEqMode(), 1);
    EXPECT_EQ(page->EqModeButton()->GetCheck(), 1);
    EXPECT_FALSE(page->FreqEdit(0)->isVisible());
    EXPECT_FALSE(page->QEdit(14)->isVisible());
    EXPECT_TRUE(page->GeqLabel()->isVisible());
    EXPECT_EQ(page->GainEdit(3)->pos(), page->FreqEdit(3)->pos());
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(Band(0, i).GetFreq(), g_GeqFreq15[i]) << "band " << i;
        EXPECT_EQ(Band(0, i).GetGainCode(), 200);
    }
    EXPECT_EQ(sends.calls, std::vector<std::string>{"reset-input 0"});

    // The reset button asks first: Yes adds a second reset call, No adds none.
    boxes.answers = {IDYES};
    Click(page->ResetButton());
    EXPECT_EQ(sends.calls.back(), "reset-input 0");
    boxes.answers = {IDNO};
    Click(page->ResetButton());
    EXPECT_EQ(sends.calls.size(), 2u);
}

TEST_F(InputPage, ArrowKeysWalkTheVisibleFieldsInACycle)
{
    // Keys 37 and 39 are the Windows left and right arrow codes. Walking wraps at both ends: left
    // from the first frequency goes to the last gain. In GEQ only gains take part. The highlighted
    // label must follow the focused field's band, which the test derives as the field id's offset
    // from IDC_BAND_FREQ modulo 50.
    const struct {
        bool geq;
        int from, key, to;
    } cases[] = {
        {false, CInPutDlg::IDC_BAND_FREQ, 37, CInPutDlg::IDC_BAND_GAIN + 14},
        {false, CInPutDlg::IDC_BAND_GAIN + 14, 39, CInPutDlg::IDC_BAND_FREQ},
        {false, CInPutDlg::IDC_BAND_FREQ + 14, 39, CInPutDlg::IDC_BAND_Q},
        {true, CInPutDlg::IDC_BAND_GAIN + 14, 39, CInPutDlg::IDC_BAND_GAIN},
        {true, CInPutDlg::IDC_BAND_GAIN, 37, CInPutDlg::IDC_BAND_GAIN + 14},
    };
    for (const auto &c : cases) {
        In(0).SetEqMode(c.geq ? 1 : 0);
        page->RefreshInput();
        page->OnNumEditKey(c.from, c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(GetCtrlId(QApplication::focusWidget()), c.to) << c.from << " key " << c.key;
        const int band = (c.to - CInPutDlg::IDC_BAND_FREQ) % 50;
        EXPECT_EQ(page->HighlightedLabel(), page->BandLabel(band));
    }
    // Enter in PEQ walks down the column, then to the next band's frequency.
    In(0).SetEqMode(0);
    page->RefreshInput();
    // In PEQ, Enter on the last band's gain goes to band 0's frequency, and Enter on a frequency
    // goes down to the same band's Q.
    page->OnNumEditEnter(CInPutDlg::IDC_BAND_GAIN + 14);
    EXPECT_EQ(GetCtrlId(QApplication::focusWidget()), CInPutDlg::IDC_BAND_FREQ);
    page->OnNumEditEnter(CInPutDlg::IDC_BAND_FREQ + 3);
    EXPECT_EQ(GetCtrlId(QApplication::focusWidget()), CInPutDlg::IDC_BAND_Q + 3);
}

TEST_F(InputPage, TheGraphReportsABandOfTheShownInputOnly)
{
    // The band is changed in the record without a refresh. The message's first value is the band
    // and the second the input, so a message for input 2 leaves the spin at 200. One for input 0
    // shows 150 and highlights that band.
    Band(0, 7).SetGainCode(150);
    Post(WM_CURVE_BAND_CHANGED, 7, 2);  // another input: nothing
    EXPECT_EQ(page->GainSpin(7)->GetPos(), 200);
    Post(WM_CURVE_BAND_CHANGED, 7, 0);
    EXPECT_EQ(page->GainSpin(7)->GetPos(), 150);
    EXPECT_EQ(page->HighlightedLabel(), page->BandLabel(7));
    EXPECT_EQ(page->HighlightedEdit(), page->GainEdit(7));
}

TEST_F(InputPage, TheGlobalPageNamesOnlyALivePage)
{
    // Both globals point at the live page. With S/PDIF selected, main source 0 is not kept and
    // turns OFF, just as the menu disables its first item. Destroying the page clears both
    // globals.
    EXPECT_EQ(g_pInputPage, page.get());
    EXPECT_EQ(g_pInputRefreshWnd.data(), page.get());
    // The level page's call revalidates the main source.
    g_ModeItemTable.mainSource = 0;
    g_nSelInput = 0;
    g_pInputPage->ApplyInputSelection();
    EXPECT_EQ(g_ModeItemTable.mainSource, kModeSourceOff);
    page.reset();
    EXPECT_EQ(g_pInputPage, nullptr);
    EXPECT_TRUE(g_pInputRefreshWnd.isNull());
}

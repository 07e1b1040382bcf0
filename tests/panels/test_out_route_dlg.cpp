// The output strip as the user drives it: clicks, typed values, the fader, the keys between
// strips, and the page's setters, with a page that records what the strips post.

#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "services/Services.h"
#include "controls/NumSpin.h"
#include "model/DeviceImage.h"
#include "panels/output/GainDlg.h"
#include "panels/output/OutRoute_Dlg.h"
#include "panels/output/OutStripMessages.h"
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "tests/controls/CtrlTestKit.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <array>
#include <memory>

namespace {

using NullSync = CQuietDeviceSync;

// The strips, the master volume strip and the page's high-pass and last band gain edits, placed
// as the output page places them.
class StripPage : public ::testing::Test {
protected:
    // Strips are placed left to right at 118 + 136.5*i, truncated, so strip 1 sits at 254. The two
    // extra edits, ids 1004 and 5030, are where key moves off the ends of the strips land.
    StripPage()
    {
        ResetDeviceImageGlobals();
        // The Chinese flag is set so the first skins use Chinese words, as the phase bitmap check
        // expects.
        g_bChinese.store(1);
        page.resize(1200, 680);
        master = new CGainDlg(sync, &page);
        master->move(3, 440);
        for (int i = 0; i < 8; ++i) {
            strips[i] = new COutRoute_Dlg(&page, i);
            strips[i]->setGeometry(int(118 + 136.5 * i), 413, 119, 254);
        }
        highPass = new CNumEdit(&page);
        SetCtrlId(highPass, 1004);
        highPass->setGeometry(40, 60, 60, 18);
        lastBand = new CNumEdit(&page);
        SetCtrlId(lastBand, 5030);
        lastBand->setGeometry(900, 200, 40, 18);
        page.show();
        page.activateWindow();
        (void)QTest::qWaitForWindowActive(&page, kTestDeadlineMs);
        // Drops the messages posted while building, so each test sees only its own.
        page.Clear();
    }
    ~StripPage() override
    {
        ResetDeviceImageGlobals();
        g_bChinese.store(0);
    }

    COutRoute_Dlg &S(int i) { return *strips[static_cast<std::size_t>(i)]; }
    // Builds an expected record: the message, the output as wParam and the value as lParam.
    static RecordedMessage M(unsigned msg, int channel, LPARAM value) { return {msg, WPARAM(channel), value}; }
    // Types a value and presses Enter, which moves the focus on and so commits the value; the
    // messages of one number once they have arrived.
    std::vector<RecordedMessage> Type(CNumEdit *e, const char *text, unsigned msg)
    {
        e->setFocus();
        QCoreApplication::processEvents();
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(text));
        QTest::keyClick(e, Qt::Key_Return);
        // The wait may time out, in which case the helper returns whatever has arrived, possibly
        // nothing.
        WaitUntil([&] { return !page.Of(msg).empty(); }, kTestDeadlineMs);
        return page.Of(msg);
    }

    RecordingPage page;
    NullSync sync;
    CGainDlg *master = nullptr;
    std::array<COutRoute_Dlg *, 8> strips{};
    CNumEdit *highPass = nullptr;
    CNumEdit *lastBand = nullptr;
};

TEST_F(StripPage, ButtonsPostTheirNewStateToThePage)
{
    COutRoute_Dlg &s = S(2);
    QTest::mouseClick(s.MuteButton(), Qt::LeftButton);
    QTest::mouseClick(s.MuteButton(), Qt::LeftButton);
    // The first click posts 0 and the second posts 1, both recorded in order with strip 2 as
    // wParam.
    EXPECT_EQ(page.Of(WM_OUTSTRIP_MUTE), (std::vector{M(WM_OUTSTRIP_MUTE, 2, 0), M(WM_OUTSTRIP_MUTE, 2, 1)}));

    QTest::mouseClick(s.PhaseButton(), Qt::LeftButton);
    EXPECT_EQ(page.Of(WM_OUTSTRIP_PHASE), std::vector{M(WM_OUTSTRIP_PHASE, 2, 1)});
    EXPECT_EQ(s.PhaseButton()->CurrentBitmap(), 4383) << "inverted, Chinese words";

    QTest::mouseClick(s.ChannelButton(), Qt::LeftButton);
    EXPECT_EQ(page.Of(WM_OUTSTRIP_SELECT), std::vector{M(WM_OUTSTRIP_SELECT, 2, 0)});
    EXPECT_EQ(s.ChannelButton()->GetCheck(), 0) << "the page decides the selection";
}

TEST_F(StripPage, RoutingTogglesPostTheirOwnNumberAndThirdAndFourthExcludeEachOther)
{
    COutRoute_Dlg &s = S(5);
    QTest::mouseClick(s.RouteButton(1), Qt::LeftButton);
    QTest::mouseClick(s.RouteButton(2), Qt::LeftButton);
    QTest::mouseClick(s.RouteButton(3), Qt::LeftButton);
    // Toggles 1 to 3 post WM_USER+209 to +211, each with value 1. Toggle 3 on disables toggle 4.
    EXPECT_EQ(page.Of(WM_USER + 209), std::vector{M(WM_USER + 209, 5, 1)});
    EXPECT_EQ(page.Of(WM_USER + 210), std::vector{M(WM_USER + 210, 5, 1)});
    EXPECT_EQ(page.Of(WM_USER + 211), std::vector{M(WM_USER + 211, 5, 1)});
    EXPECT_FALSE(s.RouteButton(4)->isEnabled());
    EXPECT_EQ(s.RouteButton(4)->CurrentBitmap(), 1048);

    // The page's refresh follows the same rule, and turning toggle 3 off frees toggle 4.
    page.Clear();
    // Setters apply the same rule: turning 3 off frees 4, and turning 4 on disables 3.
    s.SetRoute(3, 0);
    EXPECT_TRUE(s.RouteButton(4)->isEnabled());
    s.SetRoute(4, 1);
    EXPECT_FALSE(s.RouteButton(3)->isEnabled());
    EXPECT_TRUE(page.Numbers().empty()) << "setters post nothing";
}

TEST_F(StripPage, TypedGainMovesTheFaderAndReachesThePage)
{
    COutRoute_Dlg &s = S(0);
    const auto gains = Type(s.GainEdit(), "-12", WM_OUTSTRIP_GAIN);
    ASSERT_FALSE(gains.empty());
    // Gain counts 0.1 dB steps with 0.0dB at 600, so -12 is 600 - 120 = 480.
    EXPECT_EQ(gains.back(), M(WM_OUTSTRIP_GAIN, 0, 480));
    EXPECT_TRUE(S(1).GainEdit()->hasFocus()) << "Enter moves on to the next strip";
    EXPECT_EQ(s.Fader()->GetInvertedPos(), 480);
    // Typing marks output 0 as edited, the same flag the link tests set to send a rejoin to a new
    // group.
    EXPECT_EQ(g_ChannelModified[0].load(), 1);
}

TEST_F(StripPage, FaderStepsPostTheGainAndHandTheFocusToTheEdit)
{
    COutRoute_Dlg &s = S(4);
    s.SetGain(300);
    s.Fader()->setFocus();
    // Up raises the fader one step above 300. The posted gain, the spin and the inverted position
    // then agree, and the focus moves on to the gain edit.
    QTest::keyClick(s.Fader(), Qt::Key_Up);
    WaitUntil([&] { return !page.Of(WM_OUTSTRIP_GAIN).empty(); }, kTestDeadlineMs);
    const auto gains = page.Of(WM_OUTSTRIP_GAIN);
    ASSERT_FALSE(gains.empty());
    EXPECT_GT(gains.back().lParam, 300);
    EXPECT_EQ(gains.back().lParam, s.Fader()->GetInvertedPos());
    EXPECT_EQ(s.GainSpin()->GetPos(), s.Fader()->GetInvertedPos());
    EXPECT_TRUE(WaitUntil([&] { return s.GainEdit()->hasFocus(); }, kTestDeadlineMs));

    // While dragging the stream of changes keeps the focus where it is.
    page.Clear();
    s.Fader()->setFocus();
    s.Fader()->SetInvertedPos(100);
    // A CHANGING message stands for a drag: gain 100 is posted for strip 4, but the fader keeps
    // the focus.
    SendMessageTo(&s, WM_SLIDER_POS_CHANGING, COutRoute_Dlg::IDC_FADER, s.Fader()->GetPos());
    WaitUntil([&] { return !page.Of(WM_OUTSTRIP_GAIN).empty(); }, kTestDeadlineMs);
    EXPECT_EQ(page.Of(WM_OUTSTRIP_GAIN).back(), M(WM_OUTSTRIP_GAIN, 4, 100));
    EXPECT_TRUE(s.Fader()->hasFocus());
}

TEST_F(StripPage, DelayCommitsInStepsAndTheUnitOnlyChangesTheText)
{
    COutRoute_Dlg &s = S(1);
    // Delay counts 48 steps per millisecond, so 480 is 10 ms and the 5 ms typed below is 240.
    s.SetDelay(480);  // 10 ms
    const QString ms = s.DelayEdit()->text();
    // Unit 2 rewrites the text, but the stored steps stay at 480.
    s.SetDelayUnit(2);
    EXPECT_NE(s.DelayEdit()->text(), ms);
    EXPECT_EQ(s.DelaySpin()->GetPos(), 480);
    s.SetDelayUnit(7);  // not a unit: nothing changes
    // An unknown unit leaves the edit with the type unit 2 gave it.
    EXPECT_EQ(s.DelayEdit()->GetType(), 1);

    s.SetDelayUnit(1);
    const auto delays = Type(s.DelayEdit(), "5", WM_OUTSTRIP_DELAY);
    ASSERT_FALSE(delays.empty());
    EXPECT_EQ(delays.back(), M(WM_OUTSTRIP_DELAY, 1, 240));
}

TEST_F(StripPage, KeysMoveAlongTheStripsAsTheTableSays)
{
    struct Row {
        int strip;
        bool gain;
        Qt::Key key;
        std::function<QWidget *()> target;
    };
    // Right and Left reach the neighbour's gain edit. Tab from the last gain wraps to the first
    // delay. Left from the first gain reaches the master volume, and from the first delay the last
    // gain. Return moves to the next delay, and Right from the last delay goes to the high-pass
    // edit.
    const Row rows[] = {
        {3, true, Qt::Key_Right, [&] { return S(4).GainEdit(); }},
        {3, true, Qt::Key_Left, [&] { return S(2).GainEdit(); }},
        {7, true, Qt::Key_Tab, [&] { return S(0).DelayEdit(); }},
        {0, true, Qt::Key_Left, [&] { return master->VolumeEdit(); }},
        {0, false, Qt::Key_Left, [&] { return S(7).GainEdit(); }},
        {5, false, Qt::Key_Return, [&] { return S(6).DelayEdit(); }},
        {7, false, Qt::Key_Right, [&] { return static_cast<QWidget *>(highPass); }},
    };
    for (const Row &r : rows) {
        CNumEdit *from = r.gain ? S(r.strip).GainEdit() : S(r.strip).DelayEdit();
        from->setFocus();
        // The focus must settle before the key is sent, or the key would reach another widget.
        ASSERT_TRUE(WaitUntil([&] { return from->hasFocus(); }, kTestDeadlineMs));
        QTest::keyClick(from, r.key);
        QWidget *to = r.target();
        EXPECT_TRUE(WaitUntil([&] { return to->hasFocus(); }, kTestDeadlineMs)) << "strip " << r.strip << " key " << r.key;
    }
}

TEST_F(StripPage, MasterVolumeEditLeadsToTheFirstStripAndTheLastBand)
{
    master->VolumeEdit()->setFocus();
    QTest::keyClick(master->VolumeEdit(), Qt::Key_Right);
    // From the master volume, Right goes to strip 0's gain and Left to the last band edit, id
    // 5030.
    EXPECT_TRUE(WaitUntil([&] { return S(0).GainEdit()->hasFocus(); }, kTestDeadlineMs));
    master->VolumeEdit()->setFocus();
    QTest::keyClick(master->VolumeEdit(), Qt::Key_Left);
    EXPECT_TRUE(WaitUntil([&] { return lastBand->hasFocus(); }, kTestDeadlineMs));
}

TEST_F(StripPage, RefreshSettersPostNothingAndShowValuesAsTheyAreWithoutABox)
{
    // The scripted boxes record every box shown, so the test can prove these setters show none.
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scoped(boxes);
    COutRoute_Dlg &s = S(6);
    // These setters are given 900 above the fader's top, a negative delay, and routes 0 and 13
    // outside the toggles. The checks below expect none of them to raise a box or post a message.
    s.SetGain(900);
    s.SetDelay(-40);
    s.SetMute(0);
    s.SetPhase(1);
    s.SetRoute(2, 1);
    s.SetRoute(0, 1);
    s.SetRoute(13, 1);
    s.SetSelected(1);
    s.SetLanguage(0);
    EXPECT_EQ(s.GainSpin()->GetPos(), 900);
    EXPECT_EQ(s.Fader()->ThumbPos(), 0) << "the fader stops at its top";
    EXPECT_EQ(s.Fader()->GetInvertedPos(), 900);
    EXPECT_EQ(s.DelaySpin()->GetPos(), -40);
    EXPECT_EQ(s.MuteButton()->CurrentBitmap(), 528);
    EXPECT_EQ(s.PhaseButton()->CurrentBitmap(), 4373) << "English polarity look";
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(page.Numbers().empty());

    s.SetPhaseNotify(0);
    // The notifying setter posts the phase, unlike SetPhase.
    EXPECT_EQ(page.Of(WM_OUTSTRIP_PHASE), std::vector{M(WM_OUTSTRIP_PHASE, 6, 0)});
}

// The columns and rows of an edit where its text is drawn (light pixels on the strip's dark
// field), in the edit's coordinates.
QRect InkOf(QWidget &page, CNumEdit *edit)
{
    // Grabs the page region under the edit and grows a box around every pixel brighter than gray
    // 160.
    const QImage img = page.grab(QRect(edit->mapTo(&page, QPoint(0, 0)), edit->size())).toImage();
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > 160)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// A value the device holds beyond the program's ranges shows whole in its edit, condensed just
// enough, never cut at an edge; a value in range keeps the edit's own face.
TEST_F(StripPage, ADevicesValueShowsWholeInItsEditAndOneInRangeKeepsTheFace)
{
    COutRoute_Dlg &s = S(2);
    const struct {
        int gain, delay;
        const char *gainText, *delayText;
    } cases[] = {
        {65535, 65535, "6493.5dB", "1365.312"},
        {1023, 1200, "42.3dB", "25.000"},
        {600, 960, "0.0dB", "20.000"},
        {1, 0, "-59.9dB", "0.000"},
    };
    // 65535 reads as (65535 - 600) / 10 = 6493.5dB for gain and 65535 / 48 = 1365.312 for delay.
    // 600 is 0.0dB, 1 is -59.9dB, and 960 is 20.000.
    for (const auto &c : cases) {
        s.SetGain(c.gain);
        s.SetDelay(c.delay);
        for (const auto &[edit, text] : {std::pair{s.GainEdit(), c.gainText}, std::pair{s.DelayEdit(), c.delayText}}) {
            SCOPED_TRACE(text);
            ASSERT_EQ(edit->text().toStdString(), text);
            const QFont face = edit->TextFont();
            const int width = QFontMetrics(face).horizontalAdvance(edit->text());
            const QRect ink = InkOf(page, edit);
            // Ink that starts after the left column and ends before the right one is cut at no
            // edge. A width within 3 pixels of the advance means every glyph was drawn.
            EXPECT_GT(ink.left(), 0);
            EXPECT_LT(ink.right(), edit->width() - 1);
            EXPECT_GE(ink.width(), width - 3) << "every glyph drawn";
            // A text whose natural width fits the edit's text room keeps the edit's font. One that
            // does not is drawn narrower, with a stretch below 100.
            if (QFontMetrics(edit->font()).horizontalAdvance(edit->text()) <= edit->TextRoom())
                EXPECT_EQ(face, edit->font()) << "a text that fits keeps the face";
            else
                EXPECT_LT(face.stretch(), 100);
        }
    }
    // The line edit the first focus makes shows the same face; typed text is in the edit's own.
    s.SetGain(65535);
    CNumEdit *gain = s.GainEdit();
    gain->setFocus();
    QCoreApplication::processEvents();
    ASSERT_NE(gain->Editor(), nullptr);
    // The line edit the focus creates takes the condensed face. Once the user types, it returns to
    // the edit's own font.
    EXPECT_EQ(gain->Editor()->font().stretch(), gain->TextFont().stretch());
    EXPECT_LT(gain->Editor()->font().stretch(), 100);
    QTest::keyClicks(gain, QStringLiteral("-3"));
    EXPECT_EQ(gain->Editor()->font(), gain->font());
}

TEST_F(StripPage, OnlyTheSelectedOutputsStripIsOutlinedInRed)
{
    g_nSelOutput.store(2);
    const QColor red(238, 49, 64);
    for (int i : {1, 2, 3}) {
        const QImage img = S(i).grab().toImage();
        // Columns 0 and 118, the first and last of a 119-wide strip, carry the red outline only on
        // the selected output 2.
        EXPECT_EQ(img.pixelColor(0, 120) == red, i == 2) << "strip " << i;
        EXPECT_EQ(img.pixelColor(118, 120) == red, i == 2) << "strip " << i;
    }
}

// The link button reports its presses to its strip, which asks the state machine and shows the
// group's badge.
class RecordingHost : public ILinkButtonHost {
public:
    // Answers every host call with nothing, so the strip's link logic runs without a page behind
    // it.
    bool IsChannelButtonOn(int) const override { return false; }
    void SetChannelButton(int, bool) override {}
    bool IsLinkButtonOn(int) const override { return false; }
    void MuteGroupForCopy(int, bool) override {}
    void CopyToLinkGroup(int, int) override {}
    void ShowGroupCopy(int) override {}
    void SyncGroupSelection(int, int) override {}
    void RefreshChannel() override {}
    void RedrawGraph() override {}
};

TEST_F(StripPage, LinkButtonClicksLinkAndShowTheBadge)
{
    RecordingHost host;
    COutRoute_Dlg &s = S(3);
    s.SetLinkHost(&host);
    QTest::mouseClick(s.LinkButton(), Qt::LeftButton);
    // A left click on strip 3 opens group 1 and records click kind 1. The badge check accepts
    // either of two bitmaps.
    ASSERT_TRUE(WaitUntil([&] { return s.LinkButton()->GetCheck() == 1; }, kTestDeadlineMs));
    EXPECT_EQ(g_LinkGroups[3].load(), 1);
    EXPECT_EQ(s.LinkButton()->CurrentBitmap() == 934 || s.LinkButton()->CurrentBitmap() == 950, true);
    EXPECT_EQ(s.GetClickKind(), 1);

    // A right press leaves the group, and the value goes back to 0.
    QTest::mousePress(s.LinkButton(), Qt::RightButton);
    ASSERT_TRUE(WaitUntil([&] { return s.LinkButton()->GetCheck() == 0; }, kTestDeadlineMs));
    EXPECT_EQ(g_LinkGroups[3].load(), 0);

    // A link value the link editor wrote (a mask) shows the plain bitmap, never a stray badge.
    g_LinkGroups[3].store(0x18);
    s.UpdateLinkButtonLook();
    s.LinkButton()->SetCheck(1);
    // Hover is turned off so the plain bitmap is compared, 890 being what the badge table gives
    // for a mask with the Chinese flag on.
    s.LinkButton()->SetHover(0);
    EXPECT_EQ(s.LinkButton()->CurrentBitmap(), 890);
}

// The hidden toggles, the source labels and the link menu are made when first asked for: what
// the page and the language set before that must reach them as it reaches controls made early.
TEST_F(StripPage, HiddenControlsMadeLateShowWhatWasSetBefore)
{
    // Strip 0's hidden controls are made up front by asking for them. Strip 1's are made only by
    // the checks below, after every setter and the language change.
    COutRoute_Dlg &early = S(0), &late = S(1);
    ASSERT_TRUE(late.findChildren<CFontStatic *>().isEmpty()) << "the labels must not exist yet";
    for (int k = 1; k <= COutRoute_Dlg::kRouteCount; ++k)
        early.RouteButton(k);
    early.SourceLabel(0);
    early.LinkMenu();
    for (COutRoute_Dlg *s : {&early, &late}) {
        s->SetRoute(3, 1);
        s->SetRoute(5, 1);
        s->SetRoute(9, 1);
        // Toggle 9 goes on and then off, so both strips end with toggles 3 and 5 on.
        s->SetRoute(9, 0);
        s->SetSourceLabelColours(3);
    }
    SetUiLanguage(false);
    for (COutRoute_Dlg *s : {&early, &late})
        s->SetLanguage(1);  // the labels keep the texts last written, in English

    // From toggle 4 onward, both strips must agree on id, hidden state, enabled state and bitmap,
    // hovered or not.
    for (int k = 4; k <= COutRoute_Dlg::kRouteCount; ++k) {
        CBitButton *a = early.RouteButton(k), *b = late.RouteButton(k);
        ASSERT_NE(b, nullptr) << k;
        EXPECT_EQ(GetCtrlId(b), COutRoute_Dlg::RouteId(k)) << k;
        EXPECT_TRUE(b->isHidden()) << k;
        EXPECT_EQ(b->isEnabled(), a->isEnabled()) << k;
        EXPECT_EQ(b->CurrentBitmap(), a->CurrentBitmap()) << k;
        a->SetHover(1);
        b->SetHover(1);
        EXPECT_EQ(b->CurrentBitmap(), a->CurrentBitmap()) << k << " hovered";
    }
    EXPECT_EQ(late.RouteButton(4)->CurrentBitmap(), 1048) << "toggle 3 is on, so 4 shows disabled";
    // Turning toggle 3 off frees toggle 4 on the late strip, as it does on an early one.
    late.SetRoute(3, 0);
    EXPECT_TRUE(late.RouteButton(4)->isEnabled());
    EXPECT_FALSE(late.RouteButton(7)->isEnabled());

    for (int i = 0; i < 12; ++i) {
        CFontStatic *a = early.SourceLabel(i), *b = late.SourceLabel(i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->GetWindowText(), a->GetWindowText()) << i;
        EXPECT_EQ(b->TextColor(), a->TextColor()) << i;
        EXPECT_EQ(b->FontHeight(), 13) << i;
        EXPECT_EQ(b->geometry(), a->geometry()) << i;
        EXPECT_TRUE(b->isHidden() && !b->isEnabled()) << i;
    }
    EXPECT_EQ(late.SourceLabel(6)->TextColor(), RGB(232, 232, 232)) << "AUX 1 is lit for the AUX input";
    EXPECT_EQ(late.SourceLabel(0)->TextColor(), RGB(105, 108, 105));
    // Once made, the labels follow the page's later changes.
    late.SetSourceLabelTexts();
    late.SetSourceLabelColours(1);
    EXPECT_NE(late.SourceLabel(0)->GetWindowText(), early.SourceLabel(0)->GetWindowText());
    EXPECT_EQ(late.SourceLabel(0)->TextColor(), RGB(232, 232, 232));

    // A late toggle reports its clicks, and a press on it takes the focus to the strip.
    page.Clear();
    // Toggle 5 was set on, so its click posts 0 for strip 1.
    late.RouteButton(5)->click();
    EXPECT_EQ(page.Of(OutStripRouteMessage(5)), std::vector{M(OutStripRouteMessage(5), 1, 0)});
    late.GainEdit()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return late.GainEdit()->hasFocus(); }, kTestDeadlineMs));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press goes straight to the toggle's event handler, which must hand the focus to the
    // strip.
    QCoreApplication::sendEvent(late.RouteButton(6), &press);
    EXPECT_TRUE(WaitUntil([&] { return late.hasFocus(); }, kTestDeadlineMs));

    // The late link menu holds the four commands, and its create command opens the editor.
    struct EditorHost : RecordingHost {
        void OpenLinkEditor(int output, bool create) override { opened = {output, create}; }
        std::pair<int, bool> opened{-1, false};
    } host;
    late.SetLinkHost(&host);
    // The late menu has four actions whose data runs IDM_LINK_CREATE+0 to +3, with texts matching
    // the early strip's. The first action opens the editor for output 1 with create set.
    const QList<QAction *> actions = late.LinkMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(actions[i]->text(), early.LinkMenu()->actions()[i]->text()) << i;
        EXPECT_EQ(actions[i]->data().toInt(), COutRoute_Dlg::IDM_LINK_CREATE + i) << i;
    }
    actions[0]->trigger();
    EXPECT_EQ(host.opened, (std::pair{1, true}));
}

TEST_F(StripPage, LanguageChangeReskinsTheStrip)
{
    // Each language sets its own background on both the strips and the master.
    SetUiLanguage(false);
    EXPECT_EQ(S(0).GetBackground(), 852);
    EXPECT_EQ(S(0).GetLanguage(), 0);
    EXPECT_EQ(master->GetBackground(), 853);
    SetUiLanguage(true);
    EXPECT_EQ(S(0).GetBackground(), 851);
    EXPECT_EQ(master->GetBackground(), 739);
}

}  // namespace

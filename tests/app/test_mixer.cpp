// The mixer dialog: where its panels stand, the bridged pairs, the selection frame, the source
// labels, the keys that never close it and the levels it passes to the view; and, end to end, a
// level set in the mixer opened from the main view's Mixer button reaching the simulated device.
#include "app/HiLevelSourceDlg.h"
#include "app/MixInPutCom.h"
#include "app/VRX530View.h"

#include "app/ViewLogic.h"
#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/ConsoleStyle.h"
#include "controls/CtrlMessages.h"
#include "controls/DisplayDlg.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "link/LinkState.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "panels/output/MixRows.h"
#include "panels/output/BTLMixRoute.h"
#include "panels/output/ReMap_Dlg.h"
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "platform/qt/WindowMessages.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/support/TestDoubles.h"

#include <QLineEdit>
#include <QTimer>

#include "tests/app/ConnectedViewFixture.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

// g_BtlPair is global, so every bridge flag is cleared before and after each test; a flag left set
// would change which panels the next test sees.
void ClearBridges()
{
    for (auto &p : g_BtlPair)
        p = 0;
}


// The view's place: records the mix-table messages.
struct ViewStandIn : QWidget {
    // One entry per ViewMsg::MixTable message, in arrival order and with both parameters, for
    // decoding later with CMixTable.
    std::vector<std::pair<WPARAM, LPARAM>> levels;
    ViewStandIn()
    {
        CMessageTable::Ensure(this)->On(ViewMsg::MixTable, [this](WPARAM w, LPARAM l) {
            levels.emplace_back(w, l);
            return LRESULT(0);
        });
    }
};

struct Mixer : ::testing::Test {
    // Declared first, so QtTestApp runs before the QWidget member view and the dialog are built.
    struct App {
        App() { QtTestApp(); }
    } app;
    CKTV_Data tree;
    ViewStandIn view;
    std::unique_ptr<CMixInPutCom> dlg;

    void SetUp() override
    {
        ClearBridges();
        g_bChinese = 0;
        g_nInputSource = 6;
    }
    void TearDown() override
    {
        // Panels are destroyed explicitly before the dialog is freed, as the label test below also
        // does between cases.
        if (dlg)
            dlg->DestroyPanels();
        dlg.reset();
        ClearBridges();
        g_bChinese = 0;
    }
    // Opens the dialog without its modal loop.
    void Open()
    {
        // The owner view and tree are set before OnInitDialog, and the first test checks that the
        // panels built there are bound to the tree's outputs.
        dlg = std::make_unique<CMixInPutCom>();
        dlg->m_pOwnerView = &view;
        dlg->m_pTree = &tree;
        dlg->OnInitDialog();
        dlg->show();
        dlg->activateWindow();
        // Waits for activation so the keys the tests send reach the dialog.
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == dlg.get(); }, kTestDeadlineMs));
    }
};

TEST_F(Mixer, EightPanelsSideBySideAndNoPairPanelWithoutABridge)
{
    Open();
    // Consecutive lefts differ by 131, the panel width of 116 plus a 15-pixel gap: 65 + 7 * 131 =
    // 982.
    const int lefts[] = {65, 196, 327, 458, 589, 720, 851, 982};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(dlg->Panel(i), nullptr);
        EXPECT_EQ(dlg->Panel(i)->geometry(), QRect(lefts[i], 16, 116, 570)) << i;
        EXPECT_TRUE(dlg->Panel(i)->isVisible()) << i;
        EXPECT_EQ(dlg->Panel(i)->m_pRecord, tree.GetOut(i)) << i;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(dlg->PairPanel(k)->Window()->isVisible()) << k;
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Input Signal"));
    EXPECT_EQ(dlg->size(), QSize(1120, 624));
}

TEST_F(Mixer, ABridgedPairShowsItsPairPanelWithTheFirstOutputsLevelsAndFollowsItsChanges)
{
    // Output 2's rows 1 to 12 get levels 5, 10, ..., 60, so each row of the pair panel can be
    // matched to its source.
    for (int r = 1; r <= 12; ++r)
        mixrow::SetLevel(*tree.GetOut(2), r, 5 * r);
    // Flag 2 bridges outputs 2 and 3. The test expects pair panel 1, at flag index divided by 2,
    // in place of panel 3.
    g_BtlPair[2] = 1;
    Open();
    IPairMixPanel *pair = dlg->PairPanel(1);
    EXPECT_TRUE(pair->Window()->isVisible());
    EXPECT_EQ(pair->Window()->pos(), QPoint(454, 10));
    EXPECT_FALSE(dlg->Panel(3)->isVisible());
    EXPECT_FALSE(dlg->PairPanel(0)->Window()->isVisible());
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(pair->RowText(r), QString::number(5 * r)) << r;
        EXPECT_EQ(pair->RowPos(r), 5 * r) << r;
    }
    // Typing 77 into row 4 of output 2 must reach pair row 4 and output 3's record. There it lands
    // in byte 3 of group 33, because the rows count from 1.
    TypeInto(dlg->Panel(2)->Edit(4), QStringLiteral("77"));
    ASSERT_TRUE(WaitUntil([&] { return pair->RowText(4) == QStringLiteral("77"); }, kTestDeadlineMs));
    EXPECT_EQ(pair->RowPos(4), 77);
    EXPECT_EQ(tree.GetOut(3)->GetGroup33Byte(3), 77) << "the partner's record follows";
}

TEST_F(Mixer, APairPanelStoresNothingAndTheNextChangeOfItsRowSetsItBack)
{
    g_BtlPair[0] = 1;
    Open();
    auto *pair = dynamic_cast<CBTLMixRoute *>(dlg->PairPanel(0));
    ASSERT_NE(pair, nullptr);
    // The third slider child is row 3. A click near its left end moves the thumb away from 100.
    auto *slider = pair->findChildren<CBitmapSlider *>().at(2);  // row 3
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(8, 10));
    QCoreApplication::processEvents();
    EXPECT_NE(pair->RowPos(3), 100) << "the thumb moved";
    // The pair panel moves only its thumb: the text, all eight outputs' bytes and the view keep
    // the old level until output 0's row 3 is edited, which sets the pair row to 64.
    EXPECT_EQ(pair->RowText(3), QStringLiteral("100"));
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(tree.GetOut(c)->GetGroup33Byte(2), 100) << c;
    EXPECT_TRUE(view.levels.empty());
    TypeInto(dlg->Panel(0)->Edit(3), QStringLiteral("64"));
    ASSERT_TRUE(WaitUntil([&] { return pair->RowPos(3) == 64; }, kTestDeadlineMs));
    EXPECT_EQ(pair->RowText(3), QStringLiteral("64"));
}

TEST_F(Mixer, EveryLevelChangeReachesTheViewWithItsOutputAndRow)
{
    Open();
    // The slider is set directly, and the panel is then told by message as a real slider would
    // tell it, with the slider's control id as WPARAM.
    CBitmapSlider *slider = dlg->Panel(6)->Slider(10);
    slider->SetPos(31);
    SendMessageTo(dlg->Panel(6), WM_SLIDER_POS_CHANGED, WPARAM(GetCtrlId(slider)), 31);
    TypeInto(dlg->Panel(1)->Edit(2), QStringLiteral("8"));
    // Each change is one MixTable message, so exactly two are expected.
    ASSERT_TRUE(WaitUntil([&] { return view.levels.size() == 2; }, kTestDeadlineMs));
    CMixTable table;
    for (const auto &[w, l] : view.levels)
        ASSERT_TRUE(table.SetFromMessage(w, l));
    EXPECT_EQ(table.Level(6, 10), 31);
    EXPECT_EQ(table.Level(1, 2), 8);
    // Besides reaching the view, each level is stored in that output's record: row 10 lands in
    // byte 7 of group 34, and row 2 in byte 1 of group 33.
    EXPECT_EQ(tree.GetOut(6)->GetGroup34Byte(7), 31);
    EXPECT_EQ(tree.GetOut(1)->GetGroup33Byte(1), 8);
}

TEST_F(Mixer, APressMovesTheRedFrameToThePanel)
{
    Open();
    EXPECT_EQ(dlg->SelectedPanel(), 0);
    QTest::mouseClick(dlg->Panel(5), Qt::LeftButton, {}, QPoint(58, 550));
    ASSERT_TRUE(WaitUntil([&] { return dlg->SelectedPanel() == 5; }, kTestDeadlineMs));
    // Panel 5's frame starts 4 pixels left of the panel's left of 720. Pixel column 61 is the same
    // edge for panel 0's old frame.
    EXPECT_EQ(CMixInPutCom::FrameRect(5), QRect(QPoint(716, 10), QPoint(841, 617)));
    const QImage shot = dlg->grab().toImage();
    EXPECT_EQ(shot.pixelColor(716, 300), QColor(238, 49, 64)) << "the frame's left edge";
    EXPECT_NE(shot.pixelColor(61, 300), QColor(238, 49, 64)) << "the old frame is gone";
}

TEST_F(Mixer, EnterEscAndTabCommitTheTypedLevelAndLeaveTheMixerOpen)
{
    Open();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab}) {
        // The level typed is the key code mod 90, giving each key a distinct value to check. The
        // key itself ends the edit.
        TypeInto(dlg->Panel(0)->Edit(1), QString::number(int(key) % 90), key);
        QTest::keyClick(dlg.get(), key);  // and once more with the dialog itself in focus
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->isVisible()) << key;
        EXPECT_EQ(tree.GetOut(0)->GetGroup33Byte(0), int(key) % 90) << key;
    }
    dlg->close();
    EXPECT_FALSE(dlg->isVisible()) << "the caption's close button closes it";
}

// WCAG contrast of two colours.
double Contrast(QRgb a, QRgb b)
{
    // Relative luminance with each sRGB channel linearised and then weighted. The resulting ratio
    // runs from 1 for equal colours to 21 for black against white.
    const auto luminance = [](QRgb c) {
        const auto lin = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A level edit draws its digits white on the dialog's ground in every state, typing included: the
// ground is the well of the dialog's edits, and the digits keep their contrast on it. Drawn under
// the program's own palette, as the program shows the mixer.
TEST_F(Mixer, ALevelEditDrawsItsDigitsWhiteOnTheDialogsGroundWhileTyping)
{
    // The palette is applied for this test only. The destructor restores it even when an assertion
    // returns early.
    struct ProgramPalette {
        QPalette saved = QApplication::palette();
        ProgramPalette() { QApplication::setPalette(ConsolePalette()); }
        ~ProgramPalette() { QApplication::setPalette(saved); }
    } palette;
    const QRgb well = ConsolePalette().color(QPalette::Base).rgb();
    Open();
    CNumEdit *edit = dlg->Panel(1)->Edit(1);  // CH2, LINE 1
    // The edit as the dialog shows it: its most common colour is the ground; the digits' ink is
    // the pixel that stands out most from it, the caret left out.
    const auto check = [&](const char *state) {
        SCOPED_TRACE(state);
        const QImage shot = dlg->grab(QRect(edit->mapTo(dlg.get(), QPoint(0, 0)), edit->size())).toImage();
        // An empty rect excludes no columns when the edit has no line editor.
        QRect caret(0, 0, 0, 0);  // no columns
        if (QLineEdit *line = edit->Editor())
            caret = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().adjusted(-1, 0, 1, 0);
        std::map<QRgb, int> count;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                ++count[shot.pixel(x, y) | 0xFF000000u];
        const QRgb ground = std::max_element(count.begin(), count.end(), [](const auto &a, const auto &b) {
                                return a.second < b.second;
                            })->first;
        // Starting from the ground, keeps the pixel with the highest contrast against it outside
        // the caret columns.
        QRgb ink = ground;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (!(x >= caret.left() && x <= caret.right()) &&
                    Contrast(shot.pixel(x, y), ground) > Contrast(ink, ground))
                    ink = shot.pixel(x, y) | 0xFF000000u;
        EXPECT_EQ(QColor(ground).name(), QColor(well).name()) << "the dialog's ground";
        EXPECT_GE(qGray(ink), 240) << "white digits, not " << qPrintable(QColor(ink).name());
        EXPECT_GE(Contrast(ink, ground), 4.5);
    };
    check("unfocused");
    edit->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }, kTestDeadlineMs));
    edit->setCursorPosition(1);
    check("caret placed");
    edit->selectAll();
    QTest::keyClicks(edit, "55");
    ASSERT_EQ(edit->text(), QStringLiteral("55"));
    check("typing");
}

TEST_F(Mixer, TheActiveSourcesLabelsAreWhiteAndTheTextsFollowTheLanguage)
{
    struct Case {
        int source;
        std::vector<int> white;  // label index 0..11 (controls 2854..2865)
    };
    // Each case gives a source value and the label indexes expected white; sources 4 and 5 light
    // none.
    const Case cases[] = {{1, {0, 1, 2, 3, 4, 5}}, {3, {6, 7}}, {0, {8, 9}}, {2, {10, 11}}, {4, {}}, {5, {}}};
    for (const Case &c : cases) {
        g_nInputSource = std::uint8_t(c.source);
        Open();
        for (int i = 0; i < 12; ++i) {
            const bool white = std::find(c.white.begin(), c.white.end(), i) != c.white.end();
            EXPECT_EQ(dlg->SourceLabel(i)->PaintColor(), white ? RGB(255, 255, 255) : RGB(122, 123, 122))
                << "source " << c.source << " label " << i;
            // The colours are checked even though the labels are hidden.
            EXPECT_FALSE(dlg->SourceLabel(i)->isVisible());
        }
        // The rows of that source wear the active skin on every panel.
        EXPECT_EQ(dlg->Panel(3)->IsSourceRow(11), c.source == 0) << c.source;
        EXPECT_EQ(dlg->Panel(3)->IsSourceRow(9), c.source == 2) << c.source;
        // Each source gets a fresh dialog, with the panels destroyed first, as in TearDown.
        dlg->DestroyPanels();
        dlg.reset();
    }
    g_bChinese = 1;
    Open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("输入信号"));
    EXPECT_EQ(dlg->SourceLabel(8)->GetWindowText(), QStringLiteral("光纤左"));
}

TEST(HiLevelSourceDialog, EnterAndEscNeverCloseIt)
{
    QtTestApp();
    CHiLevelSourceDlg dlg;
    // Only the default title is checked here; the test is about the keys.
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dialog"));
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dlg; }, kTestDeadlineMs));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(&dlg, key);
        EXPECT_TRUE(dlg.isVisible()) << key;
    }
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
}

// ---- end to end ------------------------------------------------------------------------------

// Runs `act` once on the first window that `find` gives while an event loop runs.
class Watch {
public:
    // Polls every 10 ms in whatever event loop is running, modal ones included. The timer is
    // stopped before act runs, so act runs once even if it spins an event loop itself.
    template <class Find, class Act>
    Watch(Find find, Act act)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, find, act] {
            if (auto *w = find()) {
                m_timer.stop();
                act(w);
            }
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

// Byte offset into the simulated device's image: the out section, then c output strides, item item
// strides and k bytes.
std::uint8_t DeviceOutByte(const zksim::Device &dev, int c, int item, int k)
{
    const zksim::Image img = dev.CurrentImage();
    return img[DeviceImage::kOutOffset + std::size_t(c) * DeviceImage::kOutSize + std::size_t(item) * DeviceImage::kItemSize +
               std::size_t(k)];
}

struct MixerE2E : ConnectedView {

    void SetUp() override
    {
        // Bridges are cleared before the base SetUp, so the connected view starts with no bridged
        // pairs.
        ClearBridges();
        ConnectedView::SetUp();
    }
};

TEST_F(MixerE2E, ALevelSetInTheMixerFromTheMixerButtonReachesTheDevice)
{
    // Both bytes start at 100 on the device, so any change seen later comes from this test.
    ASSERT_EQ(DeviceOutByte(dev, 3, CKTV_OutData::kGroup34Item, 4), 100);
    ASSERT_EQ(DeviceOutByte(dev, 3, CKTV_OutData::kGroup33Item, 6), 100);
    bool acted = false;
    // The mixer is found as the active modal widget, so the Watch acts from inside the mixer's own
    // loop while the button click below is still being handled.
    Watch w([] { return qobject_cast<CMixInPutCom *>(QApplication::activeModalWidget()); },
            [&](CMixInPutCom *mixer) {
                ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == mixer; }, kTestDeadlineMs));
                // S/PDIF left of output 4, typed; LINE7 of output 4, by its slider.
                TypeInto(mixer->Panel(3)->Edit(11), QStringLiteral("42"));
                CBitmapSlider *slider = mixer->Panel(3)->Slider(7);
                slider->setFocus();
                // Twenty Left presses lower LINE7 below 100. The exact value is read back from the
                // document rather than predicted.
                for (int i = 0; i < 20; ++i)
                    QTest::keyClick(slider, Qt::Key_Left);
                QCoreApplication::processEvents();
                acted = true;
                mixer->close();
            });
    QTest::mouseClick(static_cast<QAbstractButton *>(view->Control(CVRX530View::IDC_MIXER)), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return acted && view->Mixer() && !view->Mixer()->isVisible(); }, kTestDeadlineMs));
    const int line7 = doc->GetOut(3)->GetGroup33Byte(6);
    EXPECT_LT(line7, 100) << "the slider moved";
    EXPECT_EQ(doc->GetOut(3)->GetGroup34Byte(4), 42);
    // Both levels must reach the simulated device, so each is polled until it arrives.
    EXPECT_TRUE(WaitUntil([&] { return DeviceOutByte(dev, 3, CKTV_OutData::kGroup34Item, 4) == 42; }, kTestDeadlineMs));
    EXPECT_TRUE(WaitUntil([&] { return DeviceOutByte(dev, 3, CKTV_OutData::kGroup33Item, 6) == line7; }, kTestDeadlineMs));
    EXPECT_EQ(DeviceOutByte(dev, 2, CKTV_OutData::kGroup34Item, 4), 100) << "another output keeps its level";
    // The view hears of each level through the mixer's notices, the slider's after the edit's.
    EXPECT_TRUE(WaitUntil([&] { return view->MixTable().Level(3, 11) == 42; }, kTestDeadlineMs));
    EXPECT_TRUE(WaitUntil([&] { return view->MixTable().Level(3, 7) == line7; }, kTestDeadlineMs));
}

}  // namespace

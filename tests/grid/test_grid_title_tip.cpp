// The grid's title tip headless: shown over a cell whose text does not fit, and out of the way on
// a press (which reaches the grid), a key (which reaches the grid) or a scroll.

#include "grid/GridCtrl.h"
#include "grid/TitleTip.h"
#include "grid/VisibleText.h"
#include "platform/qt/QtGlobals.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/Deadline.h"

#include <QFontMetrics>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// As a base class, this is built before TipFixture's widget members, so the application and its
// globals exist before any QWidget is made.
struct AppFirst {
    AppFirst()
    {
        QtTestApp();
        InitQtGlobals();
    }
};

struct TipFixture : AppFirst {
    QWidget owner;
    CGridCtrl grid{12, 2, 1, 1};
    TipFixture()
    {
        owner.resize(260, 160);
        grid.Create(QRect(0, 0, 240, 140), &owner, 3, 0);
        grid.SetEditable(false);
        for (int r = 0; r < 12; ++r) {
            grid.SetRowHeight(r, 22);
            grid.SetItemText(r, 1, QStringLiteral("Preset %1").arg(r));
        }
        grid.SetColumnWidth(0, 40);
        grid.SetColumnWidth(1, 80);
        grid.SetItemText(2, 1, "A preset name far too long for its cell");
        owner.show();
        owner.activateWindow();
        EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &owner; }, kTestDeadlineMs));
        grid.setFocus();
        grid.SetFocusCell(1, 1);
        grid.UpdateScrollBars();
        QCoreApplication::processEvents();
    }
    // CRect bounds are inclusive, so width and height get one added when converted to a QRect.
    QRect Cell(int row, int col) const
    {
        CRect rc;
        EXPECT_TRUE(grid.GetCellRect(row, col, &rc));
        return QRect(rc.left, rc.top, rc.right - rc.left + 1, rc.bottom - rc.top + 1);
    }
    CTitleTip &Tip() const { return *grid.TitleTip(); }
};

// The tip is made hidden, belongs to the viewport and appears only for text wider than its cell. A
// margin of 4 moves it 4 pixels right and adds 4 to its width. Its width is the text with one
// space on each side, and it takes neither activation nor the focus.
TEST(GridTitleTip, MadeHiddenWithTheGridAndShownOnlyForTextsThatDoNotFit)
{
    TipFixture f;
    ASSERT_TRUE(f.grid.TitleTip());
    EXPECT_FALSE(f.Tip().isVisible());
    EXPECT_EQ(f.Tip().Owner(), f.grid.viewport());

    f.Tip().Show(f.Cell(1, 1), f.grid.GetItemText(1, 1));
    EXPECT_FALSE(f.Tip().isVisible()) << "the text fits";

    const QString text = f.grid.GetItemText(2, 1);
    f.Tip().Show(f.Cell(2, 1), text, 4);
    ASSERT_TRUE(f.Tip().isVisible());
    const QPoint cell = f.grid.viewport()->mapToGlobal(f.Cell(2, 1).topLeft());
    EXPECT_EQ(f.Tip().geometry().topLeft(), cell + QPoint(4, 0));
    EXPECT_EQ(f.Tip().width(), QFontMetrics(f.grid.font()).horizontalAdvance(" " + text + " ") + 4);
    EXPECT_EQ(f.Tip().height(), f.Cell(2, 1).height());
    EXPECT_FALSE(f.Tip().isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), &f.grid) << "the tip takes no focus";

    // Marks that take no room do not cut off what follows them: the tip holds the whole text.
    f.Tip().Hide();
    // After the "a" come 1000 combining acute marks (U+0301), which add no width; the tip's text
    // must still hold all of them and the words after them.
    const QString marked = QStringLiteral("a") + QString(1000, QChar(0x0301)) + QStringLiteral("bcdef and more words");
    f.Tip().Show(f.Cell(2, 1), marked);
    ASSERT_TRUE(f.Tip().isVisible());
    EXPECT_EQ(f.Tip().Text(), " " + marked + " ");

    // A text of megabytes is laid out only to the cells' bound on a line, and the tip is no wider
    // than its screen.
    f.Tip().Hide();
    // 4 << 20 is 4194304 x's; the tip keeps only kCellLineUnits of the text plus its two padding
    // spaces.
    const QString huge = QStringLiteral("start ") + QString(4 << 20, u'x');
    f.Tip().Show(f.Cell(2, 1), huge);
    ASSERT_TRUE(f.Tip().isVisible());
    EXPECT_EQ(f.Tip().Text().size(), kCellLineUnits + 2);
    EXPECT_TRUE(f.Tip().Text().startsWith(QStringLiteral(" start xxx")));
    EXPECT_LE(f.Tip().width(), f.grid.screen()->geometry().width());
}

// A press on the tip hides it and reaches the grid, making row 2 the focus cell; the release goes
// to the viewport to end the press.
TEST(GridTitleTip, APressOnTheTipReachesTheGridUnderneath)
{
    TipFixture f;
    f.Tip().Show(f.Cell(2, 1), f.grid.GetItemText(2, 1));
    ASSERT_TRUE(f.Tip().isVisible());
    QTest::mousePress(&f.Tip(), Qt::LeftButton, {}, QPoint(10, 8));
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.Tip().isVisible());
    EXPECT_EQ(f.grid.GetFocusCell(), CGridCellPos(2, 1)) << "the grid took the press at that place";
    QTest::mouseRelease(f.grid.viewport(), Qt::LeftButton, {}, f.Cell(2, 1).center());
}

// Down both hides the tip and moves the focus cell from (1,1) to (2,1); a line scroll hides it
// too.
TEST(GridTitleTip, AKeyOrAScrollHidesTheTip)
{
    TipFixture f;
    f.Tip().Show(f.Cell(2, 1), f.grid.GetItemText(2, 1));
    ASSERT_TRUE(f.Tip().isVisible());
    QTest::keyClick(&f.grid, Qt::Key_Down);
    EXPECT_FALSE(f.Tip().isVisible());
    EXPECT_EQ(f.grid.GetFocusCell(), CGridCellPos(2, 1)) << "the key reached the grid";

    f.Tip().Show(f.Cell(2, 1), f.grid.GetItemText(2, 1));
    ASSERT_TRUE(f.Tip().isVisible());
    f.grid.OnVScroll(SB_LINEDOWN);
    EXPECT_FALSE(f.Tip().isVisible());
}

TEST(GridTitleTip, NoTipWithoutFocusOrWhenTurnedOff)
{
    TipFixture f;
    f.grid.clearFocus();
    QApplication::setActiveWindow(nullptr);
    QCoreApplication::processEvents();
    // The show check runs only if the platform actually cleared the focus; otherwise the case says
    // nothing.
    if (!QApplication::focusWidget()) {
        f.Tip().Show(f.Cell(2, 1), f.grid.GetItemText(2, 1));
        EXPECT_FALSE(f.Tip().isVisible()) << "no window of the program has the focus";
    }
    QWidget owner;
    CGridCtrl plain(3, 2, 1, 1);
    // Tips are turned off before Create, and then no tip object is made at all.
    plain.EnableTitleTips(false);
    plain.Create(QRect(0, 0, 100, 80), &owner, 4, 0);
    EXPECT_EQ(plain.TitleTip(), nullptr);
}

}  // namespace

// The output page's drop-down lists (crossover families and slopes, the master strip's delay unit)
// open with every item whole and no scroll bar, in both languages: their rows are as high as the
// list font's logical height, 14 pixels for the selectors' Arial 14.
#include "controls/ComBoxBtn.h"
#include "controls/DropListBox.h"
#include "controls/DropWnd.h"
#include "panels/output/GainDlg.h"
#include "panels/output/OutputDlg.h"
#include "platform/GlobalData.h"
#include "platform/qt/QtGlobals.h"
#include "services/PageRegistry.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/ServiceDoubles.h"
#include "tests/support/Deadline.h"

#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so appFirst creates the application object and the
// program's fonts before the page is built on the quiet service doubles.
struct OutputDropLists : ::testing::Test {
    struct AppFirst {
        AppFirst()
        {
            QtTestApp();
            InitQtGlobals();
        }
    } appFirst;
    CQuietChannelSends sends;
    CQuietDeviceSync sync;
    CAnswerNoBoxes boxes;
    CPageRegistry pages;
    COutputDlg page{sends, sync, boxes, pages};

    // g_bChinese is a global, so it is set back to English and applied to the page, and later
    // tests do not start in Chinese.
    void TearDown() override
    {
        g_bChinese = 0;
        page.SwitchLanguage();
    }
};

TEST_F(OutputDropLists, EveryListShowsAllItsItemsWithoutScrolling)
{
    // The page must be the active window before any list is opened; the wait gives up after
    // kTestDeadlineMs.
    page.show();
    page.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &page; }, kTestDeadlineMs));
    struct Case {
        const char *name;
        CComBoxBtn *selector;
        int items;
    };
    // Slope lists hold nine items, family lists and the delay unit three each.
    const Case cases[] = {
        {"high-pass slope", page.HpfSlopeList(), 9},
        {"low-pass slope", page.LpfSlopeList(), 9},
        {"high-pass family", page.HpfFamilyList(), 3},
        {"low-pass family", page.LpfFamilyList(), 3},
        {"delay unit", page.MasterStrip()->DropDown(), 3},
    };
    // The language is switched before the selectors are checked, because the switch renames the
    // items.
    for (const int chinese : {0, 1}) {
        g_bChinese = chinese;
        page.SwitchLanguage();
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (chinese ? " (Chinese)" : " (English)"));
            c.selector->OpenList();
            CDropListBox *list = c.selector->List();
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }, kTestDeadlineMs));
            ASSERT_EQ(list->GetCount(), c.items);
            EXPECT_EQ(list->GetItemHeight(), 14);
            // A slope list's viewport is 9 × 14 = 126 pixels high, and its drop window is 128
            // pixels high, two more for the frame.
            EXPECT_EQ(list->viewport()->height(), 14 * c.items);
            EXPECT_EQ(c.selector->DropWnd()->height(), 14 * c.items + 2) << "the list and its frame";
            EXPECT_FALSE(list->verticalScrollBar()->isVisible());
            // A maximum of 0 means there is no scroll range at all, even with the bar hidden.
            EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
            // The last item ("OFF" on a slope list) lies whole in the list, its text drawn inside
            // its row.
            const QRect last = list->visualItemRect(list->item(c.items - 1));
            EXPECT_TRUE(list->viewport()->rect().contains(last)) << last.y() << "+" << last.height();
            const QImage shot = list->viewport()->grab().toImage();
            QRect ink;
            // Pixels brighter than grey 150 in the last row are joined into one bounding box; the
            // height check stops the scan if the grab is shorter than the row.
            for (int y = last.top(); y <= last.bottom() && y < shot.height(); ++y)
                for (int x = last.left(); x <= last.right(); ++x)
                    if (qGray(shot.pixel(x, y)) > 150)
                        ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty()) << "the last item's text shows";
            // Strict comparisons: the text must leave at least one clear pixel row above and below
            // inside its row.
            EXPECT_GT(ink.top(), last.top());
            EXPECT_LT(ink.bottom(), last.bottom());
            // The list is closed and the test waits for it, so the next case opens from a closed
            // state.
            c.selector->DropWnd()->Hide();
            ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }, kTestDeadlineMs));
        }
    }
}

}  // namespace

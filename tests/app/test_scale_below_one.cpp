// The main window at a device pixel ratio below 1: offscreen screens at Qt's factors of 1, 1.5 and
// 0.75 (a QT_SCALE_FACTOR of 0.75 gives that ratio too). Qt's painter draws at 1 on a picture of a ratio below 1, so a window drawn as
// Qt draws it showed its controls at full size cut to their places at 0.75: empty filter boxes,
// no band values, no channel strips. Drawn whole, its picture and the window's picture at 1, both
// scaled to half the window's size, differ about as its pictures at 1.5 and 1 do, over the whole
// window and in every part of it.
#include "app/MainFrm.h"
#include "app/VRX530.h"
#include "link/LinkState.h"
#include "platform/GlobalData.h"
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "tests/app/ScaleTestKit.h"
#include "tests/platform/qt/ScreensApp.h"
#include "tests/support/Deadline.h"
#include "tests/support/NoHidDevices.h"
#include "tests/support/TestDoubles.h"

#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Screens of ratios 1, 1.5 and 0.75 by Qt's factors, the last one rightmost: a screen below 1
// reaches over its right neighbour in Qt's coordinates.
QScreen *Screen(const char *name)
{
    ScreensApp({{"s100", 96}, {"s150", 96}, {"s75", 96}}, [] {
        PrepareUiEnvironment();
        qputenv("QT_SCREEN_SCALE_FACTORS", "s100=1;s150=1.5;s75=0.75");
    });
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name))
            return s;
    ADD_FAILURE() << "no screen " << name;
    return QGuiApplication::primaryScreen();
}

// Root mean square difference (0 to 1) of two pictures of one size over a part of them.
double Rmse(const QImage &a, const QImage &b, const QRect &part)
{
    double sum = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += (d / 255.0) * (d / 255.0);
        }
    return std::sqrt(sum / (3.0 * part.width() * part.height()));
}

struct Difference {
    double whole;
    double worstTile;  // of 14 x 10 tiles
};

// Both pictures scaled alike to half the window's logical size, then compared.
Difference Compare(const QImage &at1, const QImage &other)
{
    const QSize half(602, 350);
    const QImage a = at1.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = other.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Difference d{Rmse(a, b, a.rect()), 0};
    const int cols = 14, rows = 10;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QRect tile(QPoint(c * half.width() / cols, r * half.height() / rows),
                             QPoint((c + 1) * half.width() / cols - 1, (r + 1) * half.height() / rows - 1));
            d.worstTile = std::max(d.worstTile, Rmse(a, b, tile));
        }
    return d;
}

TEST(ScaleBelowOne, TheWindowAtThreeQuartersIsDrawnWholeAsAtOneAndAHalfInBothLanguages)
{
    Screen("s100");
    for (const bool chinese : {true, false}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        CMemorySettings settings;
        ScopedAppSettings scoped{settings};
        settings.Write("Network", "Address", "127.0.0.1");
        settings.Write("DspMcu", "Language", chinese ? "Chinese" : "English");
        CNoHidDevices hid;
        g_nLinkMode = LINK_NONE;
        CVRX530App app;
        app.SetHidBackend(&hid);
        ASSERT_TRUE(app.InitInstance());
        CMainFrame *frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        const QImage at1 = ShotOn(*frame, Screen("s100"));
        const QImage at075 = ShotOn(*frame, Screen("s75"));
        const QImage at150 = ShotOn(*frame, Screen("s150"));
        EXPECT_EQ(at1.size(), QSize(1204, 699));
        EXPECT_EQ(at075.size(), QSize(903, 524));
        const Difference three = Compare(at1, at075), oneAndAHalf = Compare(at1, at150);
        // Measured: 0.034 over the whole window at 0.75 and 0.076 in its worst part (0.11-0.13 and 0.20 as
        // Qt drew it), 0.025 and 0.046 at 1.5.
        EXPECT_LE(three.whole, 1.5 * oneAndAHalf.whole) << "at 1.5: " << oneAndAHalf.whole;
        EXPECT_LE(three.worstTile, 2 * oneAndAHalf.worstTile) << "at 1.5: " << oneAndAHalf.worstTile;
        app.ExitInstance(0);
        SetUiLanguage(false);
        g_nLinkMode = LINK_NONE;
    }
}

}  // namespace

// The screen-fit choice against a stand-in for Qt: each screen's ratio follows from what the
// program tells Qt as Qt computes it (the global factor times the screen's factor, which is its
// entry in the screen factors once any entry is not 1, else the desktop's DPI over 96, times the
// platform's ratio beneath Qt). What counts is the ratio each screen ends with, and that one
// making is enough.
#include "platform/qt/ScreenFit.h"

#include <QList>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

const QSize kWindow(1204, 699);

struct FakeScreen {
    const char *name;
    QSize available;  // device pixels
    double platform;  // the platform's own ratio beneath Qt's factors (Wayland's output scale), 1 on X11
    double dpi;       // Qt's factor from the desktop's DPI or QT_FONT_DPI (over 96)
};

// The ratios Qt gives the screens under a global factor and screen factors, as Qt parses them.
std::vector<CScreenFit::Screen> QtScreens(const std::vector<FakeScreen> &fakes, double global,
                                          const QByteArray &screenFactors = {})
{
    std::vector<std::pair<QString, double>> entries;
    bool anyNotOne = false;
    for (const QByteArray &entry : screenFactors.split(';')) {
        if (entry.isEmpty())
            continue;
        const qsizetype eq = entry.lastIndexOf('=');
        entries.emplace_back(eq < 0 ? QString() : QString::fromUtf8(entry.left(eq)), entry.mid(eq + 1).toDouble());
        anyNotOne = anyNotOne || std::abs(entries.back().second - 1) > 1e-9;
    }
    std::vector<CScreenFit::Screen> screens;
    for (std::size_t i = 0; i < fakes.size(); ++i) {
        const FakeScreen &f = fakes[i];
        const QString name = QString::fromUtf8(f.name);
        std::optional<double> own;
        for (std::size_t e = 0; e < entries.size() && anyNotOne; ++e)
            if (entries[e].first.isNull() ? e == i : entries[e].first == name)
                own = entries[e].second;
        screens.push_back({name, f.available, global * own.value_or(f.dpi) * f.platform, f.platform});
    }
    return screens;
}

TEST(ScreenFit, EachScreenEndsAtTheLargestRatioAtOrBelowTheUsersThatFitsTheWindowNeverBelowTheLeast)
{
    struct Case {
        const char *what;
        double global;  // the user's QT_SCALE_FACTOR
        std::vector<FakeScreen> screens;
        std::vector<double> ratios;  // what each screen ends with
        bool remade;                 // whether the application is made again
    };
    const Case cases[] = {
        {"1920 x 1080 at 150 %: it fits", 1, {{"DP-1", {1920, 1080}, 1, 1.5}}, {1.5}, false},
        {"3840 x 2160 at 200 %", 1, {{"DP-1", {3840, 2160}, 1, 2}}, {2}, false},
        {"1204 x 699 exactly at 100 %", 1, {{"DP-1", {1204, 699}, 1, 1}}, {1}, false},
        // 2256 / 1204 = 1.874: the largest step of 1/96 below it.
        {"2256 x 1504 at 200 %", 1, {{"eDP-1", {2256, 1504}, 1, 2}}, {179.0 / 96}, true},
        {"1280 x 800 at 150 %", 1, {{"eDP-1", {1280, 800}, 1, 1.5}}, {102.0 / 96}, true},
        // Height decides: 1080 - 40 of a panel over 699.
        {"2560 x 1040 available at 175 %", 1, {{"DP-2", {2560, 1040}, 1, 1.75}}, {142.0 / 96}, true},
        // QT_FONT_DPI=192 is a DPI factor of 2: 768 / 699 = 1.0987.
        {"1366 x 768 with QT_FONT_DPI=192", 1, {{"screen", {1366, 768}, 1, 2}}, {105.0 / 96}, true},
        {"1920 x 1080 with QT_FONT_DPI=1000", 1, {{"screen", {1920, 1080}, 1, 1000.0 / 96}}, {148.0 / 96}, true},
        // Below 1 where the screen is smaller than the window: 1024 / 1204 = 0.8505.
        {"1024 x 600 at 200 %", 1, {{"LVDS-1", {1024, 600}, 1, 2}}, {81.0 / 96}, true},
        {"1024 x 600 at 100 %", 1, {{"LVDS-1", {1024, 600}, 1, 1}}, {81.0 / 96}, true},
        // A factor of 1 for every screen is no factor to Qt: the global factor carries the half.
        {"a small screen beside a large one",
         1,
         {{"LVDS-1", {1024, 600}, 1, 2}, {"HDMI-1", {3840, 2160}, 1, 1.5}, {"DP-1", {1920, 1080}, 1, 1}},
         {81.0 / 96, 1.5, 1},
         true},
        // Never below the least ratio, where the words are still read: a smaller one is raised to it.
        {"640 x 400", 1, {{"screen", {640, 400}, 1, 1}}, {CScreenFit::kLeastRatio}, true},
        {"QT_SCALE_FACTOR=0.9: it fits", 0.9, {{"screen", {1920, 1080}, 1, 1}}, {0.9}, false},
        {"QT_SCALE_FACTOR=0.5", 0.5, {{"screen", {1920, 1080}, 1, 1}}, {CScreenFit::kLeastRatio}, true},
        {"QT_SCALE_FACTOR=0.5 over a platform scale of 2", 0.5, {{"HEADLESS-1", {1920, 1080}, 2, 1}}, {1}, false},
        // The user's QT_SCALE_FACTOR stays the global factor; the screens' factors bring it down.
        {"1366 x 768 with QT_SCALE_FACTOR=2", 2, {{"screen", {1366, 768}, 1, 1}}, {105.0 / 96}, true},
        {"1280 x 720 with QT_SCALE_FACTOR=1.5", 1.5, {{"screen", {1280, 720}, 1, 1}}, {98.0 / 96}, true},
        {"1024 x 600 with QT_SCALE_FACTOR=2", 2, {{"screen", {1024, 600}, 1, 1}}, {81.0 / 96}, true},
        {"3840 x 2160 with QT_SCALE_FACTOR=1.5 at 125 %", 1.5, {{"DP-1", {3840, 2160}, 1, 1.25}}, {1.875}, false},
        // The compositor's scale of 2 beneath Qt: one step lower, where the window's 1204 x 699
        // come back whole through the platform's pixels.
        {"2256 x 1504 at a platform scale of 2", 1, {{"eDP-1", {2256, 1504}, 2, 1}}, {178.0 / 96}, true},
        {"1920 x 1080 at a platform scale of 2", 1, {{"HEADLESS-1", {1920, 1080}, 2, 1}}, {148.0 / 96}, true},
        // Qt's factor of exactly 1 over a platform scale of 2 beneath a global factor of 2.
        {"1920 x 1080 at a platform scale of 2 and QT_SCALE_FACTOR=2", 2, {{"HEADLESS-1", {1920, 1080}, 2, 1}},
         {148.0 / 96}, true},
        // A name the variable cannot carry is named by its place in the list.
        {"a screen named with '=' after a large one",
         1,
         {{"DP-1", {3840, 2160}, 1, 2}, {"a=b", {1024, 600}, 1, 2}},
         {2, 81.0 / 96},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CScreenFit::Screen> first = QtScreens(c.screens, c.global);
        const CScreenFit::Environment env = CScreenFit::Plan(kWindow, first, c.global);
        EXPECT_EQ(!env.Empty(), c.remade) << env.screenFactors.toStdString();
        const double global = env.Empty() ? c.global : env.scaleFactor.toDouble();
        const std::vector<CScreenFit::Screen> screens = QtScreens(c.screens, global, env.screenFactors);
        ASSERT_EQ(screens.size(), c.ratios.size());
        for (std::size_t i = 0; i < screens.size(); ++i) {
            EXPECT_NEAR(screens[i].ratio, c.ratios[i], 1e-9)
                << screens[i].name.toStdString() << " with " << env.screenFactors.toStdString() << " under "
                << global;
            if (c.ratios[i] > CScreenFit::kLeastRatio) {
                EXPECT_LE(std::ceil(kWindow.width() * screens[i].ratio - 1e-6), screens[i].available.width());
                EXPECT_LE(std::ceil(kWindow.height() * screens[i].ratio - 1e-6), screens[i].available.height());
            }
        }
        // Once every screen has its ratio, nothing more is asked for.
        EXPECT_TRUE(CScreenFit::Plan(kWindow, screens, global).Empty()) << env.screenFactors.toStdString();
    }
}

// A window whose size changes with its screen's ratio: the point at the anchor keeps its place in
// the window, and the window stands wholly on the area, moved the least; where the window's centre
// then stands, which gives it its screen, is on that area. Monitors of 1920 x 1080 at 1920, 0 and
// 0, 1080; sizes at 1 (1204 x 699), 1.5 (1806 x 1049) and 148/96 (1856 x 1078).
TEST(ScreenFit, AResizedWindowKeepsItsAnchorWhereTheAreaAllowsAndStandsWhollyOnIt)
{
    struct Case {
        const char *what;
        QRect before;
        QSize after;
        QPoint anchor;
        QRect area;
        QRect expected;
    };
    const QRect right(1920, 0, 1920, 1080), below(0, 1080, 1920, 1080);
    const Case cases[] = {
        {"grows from its top left corner, inside", {2000, 100, 1204, 699}, {1806, 1049}, {2000, 100}, right, {2000, 31, 1806, 1049}},
        {"shrinks from its top left corner", {2000, 10, 1806, 1049}, {1204, 699}, {2000, 10}, right, {2000, 10, 1204, 699}},
        // The press point (702, 14 of 1204 x 699) stays under the pointer at 2960, 204.
        {"grows about the press point", {2258, 190, 1204, 699}, {1856, 1078}, {2960, 204}, right, {1920, 2, 1856, 1078}},
        {"shrinks about the press point", {2000, 300, 1856, 1078}, {1204, 699}, {3082, 322}, right, {2380, 308, 1204, 699}},
        // Across the boundary, its centre on the right: wholly on the right, at its left edge.
        {"across, at its own size there", {1300, 100, 1806, 1049}, {1204, 699}, {1300, 100}, right, {1920, 100, 1204, 699}},
        {"across, one above the other", {100, 571, 1856, 1078}, {1204, 699}, {100, 571}, below, {100, 1080, 1204, 699}},
        // Past the screen's right and bottom edges: back to them.
        {"past the far edges", {3000, 900, 1204, 699}, {1806, 1049}, {3000, 900}, right, {2034, 31, 1806, 1049}},
        // Larger than the area: its top left corner on it.
        {"larger than the area", {2000, 100, 1204, 699}, {2408, 1398}, {2000, 100}, right, {1920, 0, 2408, 1398}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect to = CScreenFit::Resized(c.before, c.after, c.anchor, c.area);
        EXPECT_EQ(to, c.expected) << to.x() << "," << to.y() << " " << to.width() << "x" << to.height();
        if (c.after.width() <= c.area.width() && c.after.height() <= c.area.height()) {
            EXPECT_TRUE(c.area.contains(to));
            EXPECT_TRUE(c.area.contains(to.center()));
        }
    }
}

}  // namespace

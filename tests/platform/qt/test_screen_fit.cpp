// The screen-fit choice against a stand-in for Qt: each screen's ratio follows from what the
// program tells Qt as Qt computes it (a factor of the screen's own, times the platform's ratio
// beneath Qt; with Qt's scaling off the platform's ratio alone; else the desktop's DPI over 96),
// and the program makes its application again at most twice. What counts is the ratio each
// screen ends with and how often the application is made again.
#include "platform/qt/ScreenFit.h"

#include <QList>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

const QSize kWindow(1204, 699);

struct FakeScreen {
    const char *name;
    QSize available;  // device pixels
    double platform;  // the platform's own ratio beneath Qt's factor (Wayland's output scale), 1 on X11
    double desktop;   // Qt's factor from the desktop's DPI when nothing is set
};

// The ratios Qt gives the screens under an environment the program set.
std::vector<CScreenFit::Screen> QtScreens(const std::vector<FakeScreen> &fakes, const CScreenFit::Environment &env)
{
    std::map<QString, double> factors;
    for (const QByteArray &pair : env.screenFactors.split(';')) {
        const QList<QByteArray> kv = pair.split('=');
        if (kv.size() == 2)
            factors[QString::fromUtf8(kv[0])] = kv[1].toDouble();
    }
    std::vector<CScreenFit::Screen> screens;
    for (const FakeScreen &f : fakes) {
        const QString name = QString::fromUtf8(f.name);
        const double qtFactor = factors.count(name) ? factors[name] : env.dpiScalingOff ? 1 : f.desktop;
        screens.push_back({name, f.available, f.platform * qtFactor});
    }
    return screens;
}

TEST(ScreenFit, EachScreenEndsAtTheLargestRatioThatFitsTheWindowNeverBelowOne)
{
    struct Case {
        const char *what;
        bool wayland;
        std::vector<FakeScreen> screens;
        std::vector<double> ratios;  // what each screen ends with
        int makings;                 // how often the application is made again
    };
    const Case cases[] = {
        {"1920 x 1080 at 150 %: it fits", false, {{"DP-1", {1920, 1080}, 1, 1.5}}, {1.5}, 0},
        {"3840 x 2160 at 200 %", false, {{"DP-1", {3840, 2160}, 1, 2}}, {2}, 0},
        {"1204 x 699 exactly at 100 %", false, {{"DP-1", {1204, 699}, 1, 1}}, {1}, 0},
        // 2256 / 1204 = 1.874: the largest step of 1/96 below it.
        {"2256 x 1504 at 200 %", false, {{"eDP-1", {2256, 1504}, 1, 2}}, {179.0 / 96}, 1},
        {"1280 x 800 at 150 %", false, {{"eDP-1", {1280, 800}, 1, 1.5}}, {102.0 / 96}, 1},
        // Height decides: 1080 - 40 of a panel over 699.
        {"2560 x 1040 available at 175 %", false, {{"DP-2", {2560, 1040}, 1, 1.75}}, {142.0 / 96}, 1},
        // Never below 1, and 1 is Qt's scaling off, as no factor of 1 can say it.
        {"1024 x 600 at 200 %", false, {{"LVDS-1", {1024, 600}, 1, 2}}, {1}, 1},
        {"a small screen beside a large one",
         false,
         {{"LVDS-1", {1024, 600}, 1, 2}, {"HDMI-1", {3840, 2160}, 1, 1.5}, {"DP-1", {1920, 1080}, 1, 1}},
         {1, 1.5, 1},
         1},
        // The compositor's scale of 2 beneath Qt: one step lower, where the window's 1204 x 699
        // come back whole through the platform's pixels.
        {"2256 x 1504 at a platform scale of 2", true, {{"eDP-1", {2256, 1504}, 2, 1}}, {178.0 / 96}, 1},
        // A desktop DPI above the platform's scale, which the first making takes for the platform's:
        // the ratio that comes out shows the platform's own, and the second making corrects it.
        {"a platform scale of 2 under 120 DPI", true, {{"eDP-1", {2256, 1504}, 2, 1.25}}, {178.0 / 96}, 2},
        // A name the variable cannot carry is left as Qt gives it.
        {"a screen named with '='", false, {{"a=b", {1024, 600}, 1, 2}}, {2}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CScreenFit fit(kWindow, c.wayland);
        CScreenFit::Environment env;
        std::vector<CScreenFit::Screen> screens = QtScreens(c.screens, env);
        int makings = 0;
        for (int pass = 0; pass < 2; ++pass) {  // as the program does
            const CScreenFit::Environment next = fit.Next(screens);
            if (next.Empty())
                break;
            env = next;
            ++makings;
            screens = QtScreens(c.screens, env);
        }
        EXPECT_EQ(makings, c.makings) << env.screenFactors.toStdString();
        ASSERT_EQ(screens.size(), c.ratios.size());
        for (std::size_t i = 0; i < screens.size(); ++i) {
            EXPECT_NEAR(screens[i].ratio, c.ratios[i], 1e-6) << screens[i].name.toStdString();
            // The window fits at the ratio, or the ratio is 1 (a name the variable cannot carry aside).
            if (c.ratios[i] > 1 && !screens[i].name.contains(QLatin1Char('='))) {
                EXPECT_LE(std::ceil(kWindow.width() * screens[i].ratio - 1e-6), screens[i].available.width());
                EXPECT_LE(std::ceil(kWindow.height() * screens[i].ratio - 1e-6), screens[i].available.height());
            }
        }
        // Once every screen has its ratio, nothing more is asked for.
        EXPECT_TRUE(fit.Next(screens).Empty()) << env.screenFactors.toStdString();
    }
}

}  // namespace

// Fonts by pixel size and dialog units: face mapping, the Windows height rule, and template
// rectangles converted from the template font.

#include "platform/qt/Fonts.h"
#include "platform/qt/QtGlobals.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include "tests/platform/qt/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

QApplication &app() { return QtTestApp(); }

TEST(Fonts, FacesMapToInstalledFamilies)
{
    app();
    struct Case {
        const char *face;
        const char *family;
    } cases[] = {
        {"Arial", "Liberation Sans"},          {"MS Sans Serif", "Liberation Sans"},
        {"SimSun", "WenQuanYi Micro Hei"},     {"宋体", "WenQuanYi Micro Hei"},
        {"Microsoft YaHei", "WenQuanYi Micro Hei"}, {"", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MapFontFace(QString::fromUtf8(c.face)), QString::fromUtf8(c.family)) << c.face;
        // The family is really installed and resolved, not a silent fallback.
        QFont f = MakeFont(QString::fromUtf8(c.face), -14);
        EXPECT_EQ(QFontInfo(f).family(), QString::fromUtf8(c.family)) << c.face;
    }
}

// Arial Narrow takes the first installed narrow cut, else the plain Latin face condensed to the
// narrow cut's width; the Chinese face comes last, never in place of the digits' face. Where the
// chosen face is installed here, five digits fit a band edit (26 px) at the band rows' size.
TEST(Fonts, NarrowFaceFallsBackToLatinFacesOnly)
{
    app();
    const QString sans = QStringLiteral("Liberation Sans"), chinese = QStringLiteral("WenQuanYi Micro Hei");
    struct Case {
        QStringList installed;
        const char *first;
        int stretch;
    } cases[] = {
        {{"Liberation Sans", "Liberation Sans Narrow", "WenQuanYi Micro Hei"}, "Liberation Sans Narrow", 0},
        {{"Nimbus Sans Narrow", "Liberation Sans", "WenQuanYi Micro Hei"}, "Nimbus Sans Narrow", 0},
        {{"liberation sans narrow", "Nimbus Sans Narrow"}, "Liberation Sans Narrow", 0},
        // Liberation 2.x without its narrow package: the condensed cut of another family is wider
        // than Arial, so the plain face is condensed instead.
        {{"Liberation Sans", "DejaVu Sans Condensed", "WenQuanYi Micro Hei"}, "Liberation Sans", 82},
        {{"WenQuanYi Micro Hei"}, "Liberation Sans", 82},
        {{}, "Liberation Sans", 82},
    };
    const QStringList here = QFontDatabase::families();
    const int bandPx = MakeFont(QStringLiteral("Arial Narrow"), 12).pixelSize();
    for (const Case &c : cases) {
        const NarrowFace n = ChooseNarrowFace(c.installed);
        ASSERT_FALSE(n.families.isEmpty());
        EXPECT_EQ(n.families.front(), QString::fromUtf8(c.first)) << c.installed.join(',').toStdString();
        EXPECT_EQ(n.stretch, c.stretch) << c.first;
        EXPECT_EQ(n.families.back(), chinese) << c.first;  // Chinese texts still show whole
        EXPECT_EQ(n.families.indexOf(chinese), n.families.size() - 1) << c.first;
        EXPECT_TRUE(n.families.contains(sans)) << c.first;

        if (!here.contains(n.families.front()))
            continue;
        QFont f;
        f.setFamilies(n.families);
        if (n.stretch != 0)
            f.setStretch(n.stretch);
        f.setPixelSize(bandPx);
        EXPECT_EQ(QFontInfo(f).family(), n.families.front()) << c.first;
        EXPECT_LE(QFontMetricsF(f).horizontalAdvance(QStringLiteral("20000")), 26.0) << c.first << " at " << bandPx;
    }
}

TEST(Fonts, WindowsHeightRule)
{
    app();
    // Negative: the character height in pixels.
    EXPECT_EQ(MakeFont(QStringLiteral("Arial"), -16).pixelSize(), 16);
    // Positive: the cell height; the character height is smaller by the internal leading.
    QFont cell = MakeFont(QStringLiteral("Arial"), 16);
    EXPECT_LT(cell.pixelSize(), 16);
    QFontMetricsF fm(cell);
    EXPECT_NEAR(fm.ascent() + fm.descent(), 16.0, 1.0);
    // Bold and heavy faces keep the family's line metrics: the same cell gives the same size.
    for (const int weight : {700, 900}) {
        const QFont bold = MakeFont(QStringLiteral("Arial"), 16, weight);
        EXPECT_EQ(bold.pixelSize(), cell.pixelSize()) << weight;
        const QFontMetricsF bm(bold);
        EXPECT_NEAR(bm.ascent() + bm.descent(), 16.0, 1.0) << weight;
    }
    // Weights beyond the scale clamp to the heaviest.
    EXPECT_EQ(MakeFont(QStringLiteral("Arial"), 16, 1200).weight(), QFont::Black);
    EXPECT_EQ(MakeFont(QStringLiteral("Arial"), 16, 0).weight(), QFont::Normal);
    // Points at 96 DPI.
    EXPECT_EQ(MakePointFont(QStringLiteral("Arial"), 100).pixelSize(), 13);
    EXPECT_EQ(MakePointFont(QStringLiteral("Arial"), 80).pixelSize(), 11);
}

TEST(Fonts, DialogUnitsConvertTemplateRectangles)
{
    app();
    const DialogUnits u{6, 13};  // the classic 8-point dialog font
    EXPECT_EQ(DluRect(37, 56, 50, 14, u), QRect(56, 91, 75, 23));
    EXPECT_EQ(DluSize(183, 78, u), QSize(275, 127));
    // The template font really measures close to the classic base units.
    const DialogUnits d = DefaultDialogUnits();
    EXPECT_NEAR(d.cx, 6, 1);
    EXPECT_NEAR(d.cy, 13, 1);
}

TEST(QtGlobals, FontsBrushAndColours)
{
    app();
    InitQtGlobals();
    EXPECT_EQ(QFontInfo(g_fontListCn).family(), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(QFontInfo(g_fontListEn).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(g_fontArial16Heavy.weight(), QFont::Black);
    EXPECT_EQ(g_brDialogBk.color(), QColor(227, 228, 238));
    EXPECT_EQ(g_clrEffectCurve, QColor(255, 0, 0, 220));
    EXPECT_EQ(g_clrOutCurve[0], QColor(255, 1, 85));
    EXPECT_EQ(g_clrMicCurve[0], QColor(255, 128, 51));
}

}  // namespace

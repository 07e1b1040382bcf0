// What a cell draws of its text: every text within the bounds draws the pixels the whole text
// draws, in every script and alignment, and only a text past them is cut, from its start.

#include "grid/VisibleText.h"
#include "platform/qt/DrawText.h"
#include "tests/platform/qt/QtTestApp.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The cell font of the grid's tests: Latin in Liberation Sans, Chinese in WenQuanYi Micro Hei.
QFont CellFont()
{
    // Called before any font or painter is made; its result is not kept.
    QtTestApp();
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    // A fixed pixel size keeps glyph widths the same from run to run, so both the cut points and
    // the pixel comparisons below are repeatable.
    f.setPixelSize(16);
    return f;
}

// A face with Hebrew and Arabic glyphs.
QFont RtlFont()
{
    QFont f = CellFont();
    // This replaces the whole family list with the one face and keeps the 16-pixel size set by
    // CellFont.
    f.setFamilies({QStringLiteral("DejaVu Sans")});
    return f;
}

// This is the only format here that carries DT_END_ELLIPSIS, and it is the one Elided recognises.
constexpr unsigned kPresetFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr unsigned kTopLeft = DT_LEFT;
constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr unsigned kRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
constexpr unsigned kWrapped = DT_WORDBREAK;

// The match is exact, so a format that adds DT_END_ELLIPSIS to any other combination would be
// compared against the unelided text.
bool Elided(unsigned format) { return format == kPresetFormat; }

// The text as a cell draws it.
QImage Drawn(const QString &text, const QFont &font, QSize box, unsigned format)
{
    // Both drawings of a pair start from the same white RGB32 image of one box size, so any pixel
    // the text leaves untouched matches, and DifferingPixels can walk a single size.
    QImage image(box, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    // The painter clips to the box, so glyphs past its edges draw nothing; a cut text can
    // therefore match the whole text pixel for pixel.
    p.drawText(QRect(QPoint(0, 0), box), AlignmentFromDrawText(format), text);
    return image;
}

// How many pixels of two drawings of one size differ.
qsizetype DifferingPixels(const QImage &a, const QImage &b)
{
    // Both images come from Drawn with the same box, so indexing b with a's size stays in range.
    qsizetype n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

QString Letters(qsizetype n)
{
    // The text cycles through a to z: for n = 28 it is the alphabet followed by "ab".
    QString s(n, u' ');
    for (qsizetype i = 0; i < n; ++i)
        s[i] = QChar(char16_t(u'a' + i % 26));
    return s;
}

QString Repeated(const QString &unit, qsizetype times)
{
    QString s;
    s.reserve(unit.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        s += unit;
    return s;
}

TEST(GridVisibleText, CutTextsDrawTheSamePixels)
{
    const QFont font = CellFont(), rtl = RtlFont();
    const QSize line(120, 20), lines(120, 40), wrap(120, 60);

    QString manyLines;
    for (int i = 0; i < 301; ++i)
        manyLines += QStringLiteral("line %1 ").arg(i) + Letters(i % 3 ? 40 : 700) + u'\n';
    manyLines += QStringLiteral("end");
    const QString narrowThenWide = QString(2000, u'i') + QString(2000, u'W');
    const QString latinThenCjk = QString(2000, u'a') + Repeated(QStringLiteral("中文"), 1000);
    const QString longWord = QStringLiteral("start ") + QString(3000, u'a') + QStringLiteral(" end");
    // A thousand combining acute accents sit on one base letter, so a cut that falls among them
    // must still draw the same cluster.
    const QString combining = u'a' + QString(1000, QChar(0x0301)) + QStringLiteral("bcdef");
    // Zero-width spaces draw nothing yet count as units, so the cut point lies far from any
    // visible glyph.
    const QString zeroWidth = u'a' + QString(1000, QChar(0x200B)) + QStringLiteral("bcdef");
    const QString hebrew = Repeated(QStringLiteral("שלום עולם "), 300);
    const QString arabic = Repeated(QStringLiteral("مرحبا بالعالم "), 300);
    const QString rtlThenLatin = Repeated(QStringLiteral("עברית "), 400) + QStringLiteral("Latin end");
    // At the bounds: a line of kCellLineUnits, narrow then wide, and a cell of kCellTextUnits.
    const QString boundLine = QString(kCellLineUnits / 2, u'i') + QString(kCellLineUnits / 2, u'W');
    // Each "row\n" is 4 units: (kCellTextUnits / 4 - 1) of them, plus "end" and the prepended 'x',
    // add up to exactly kCellTextUnits when that bound is a multiple of 4.
    QString boundCell = Repeated(QStringLiteral("row\n"), kCellTextUnits / 4 - 1) + QStringLiteral("end");
    boundCell.prepend(u'x');

    // The fields hold references to the strings and fonts above, so the table must not outlive
    // them.
    const struct {
        const char *name;
        const QString &text;
        const QFont &font;
        QSize box;
        std::initializer_list<unsigned> formats;
    } cases[] = {
        {"narrow then wide", narrowThenWide, font, line, {kCentred, kRight, kTopLeft, kPresetFormat}},
        {"Latin then CJK", latinThenCjk, font, line, {kCentred, kRight, kPresetFormat}},
        {"long word wrapped", longWord, font, wrap, {kWrapped, kWrapped | DT_CENTER, kWrapped | DT_RIGHT}},
        {"long word on a line", longWord, font, line, {kCentred, kRight, kPresetFormat}},
        {"combining marks", combining, font, line, {kTopLeft, kCentred, kRight, kPresetFormat}},
        {"zero-width spaces", zeroWidth, font, line, {kTopLeft, kCentred, kRight, kPresetFormat}},
        {"Hebrew", hebrew, rtl, line, {kTopLeft, kCentred, kRight, kPresetFormat}},
        {"Arabic", arabic, rtl, line, {kTopLeft, kCentred, kRight, kPresetFormat}},
        {"Arabic wrapped", arabic, rtl, wrap, {kWrapped, kWrapped | DT_RIGHT}},
        {"Hebrew then Latin", rtlThenLatin, rtl, line, {kTopLeft, kCentred, kRight}},
        {"many lines", manyLines, font, lines, {kTopLeft, kCentred, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT}},
        {"a line at the bound", boundLine, font, line, {kCentred, kRight}},
        {"a cell at the bound", boundCell, font, lines, {kTopLeft, DT_SINGLELINE | DT_BOTTOM}},
    };
    for (const auto &c : cases) {
        for (const unsigned format : c.formats) {
            SCOPED_TRACE(testing::Message() << c.name << ", format " << format);
            const QString shown = CellTextToDraw(c.text, c.font, c.box, format);
            const QString whole =
                Elided(format) ? QFontMetrics(c.font).elidedText(c.text, Qt::ElideRight, c.box.width()) : c.text;
            EXPECT_EQ(DifferingPixels(Drawn(shown, c.font, c.box, format), Drawn(whole, c.font, c.box, format)), 0);
        }
    }
}

TEST(GridVisibleText, AHugeCellIsCutFromItsStartPastTheBounds)
{
    const QFont font = CellFont();
    const QSize box(262, 24);
    // 4 << 20 is 4,194,304 UTF-16 units, far past both bounds.
    const qsizetype fourMb = 4 << 20;
    const QString nuls(fourMb, QChar(0)), letters = Letters(fourMb);
    for (const unsigned format : {kPresetFormat, kTopLeft, kWrapped}) {
        for (const QString *text : {&nuls, &letters}) {
            SCOPED_TRACE(testing::Message() << "format " << format << (text == &nuls ? ", NULs" : ", letters"));
            const QString shown = CellTextToDraw(*text, font, box, format);
            if (Elided(format)) {
                // The elided result must keep at least three units, and all of it but its last
                // unit must be the start of the text.
                EXPECT_GT(shown.size(), 2);
                EXPECT_TRUE(text->startsWith(shown.chopped(1)));
            } else {
                // Unelided formats keep exactly the first kCellLineUnits units, since this text
                // has no line break.
                EXPECT_EQ(shown, text->first(kCellLineUnits));
            }
        }
    }

    // Each line is cut on its own, and the lines after a cut one stay.
    const QString longFirst = Letters(kCellLineUnits + 10) + QStringLiteral("\nsecond\u2028third\u2029fourth");
    EXPECT_EQ(CellTextToDraw(longFirst, font, box, kTopLeft),
              Letters(kCellLineUnits) + QStringLiteral("\nsecond\u2028third\u2029fourth"));

    // A million lines: the first ones up to the cell's bound, whatever the vertical alignment.
    QString million;
    // 2^20 lines, each of the form "L<digit>\n" and 3 units long.
    for (int i = 0; i < 1 << 20; ++i)
        million += QStringLiteral("L%1\n").arg(i % 10);
    for (const unsigned format : {kTopLeft, unsigned(DT_SINGLELINE | DT_BOTTOM)})
        EXPECT_EQ(CellTextToDraw(million, font, box, format), million.first(kCellTextUnits)) << format;

    // A surrogate pair is never cut in two.
    const QString pairs = u'x' + Repeated(QStringLiteral("\U0001F600"), kCellLineUnits);
    const QString head = CellTextToDraw(pairs, font, box, kTopLeft);
    EXPECT_EQ(head.size(), kCellLineUnits - 1);
    EXPECT_TRUE(head.isValidUtf16());
}

}  // namespace

#include "controls/MessageBoxText.h"

#include <QChar>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

// Chinese, Japanese and Korean characters and their punctuation: Chinese is written without
// spaces, so a line may end next to any of them where the script's rules allow it.
bool IsCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF)       // radicals
           || (c >= 0x3000 && c <= 0x303F)    // symbols and punctuation: 、。「」
           || (c >= 0x3040 && c <= 0x31FF)    // kana, bopomofo
           || (c >= 0x3400 && c <= 0x4DBF)    // ideographs, extension A
           || (c >= 0x4E00 && c <= 0x9FFF)    // ideographs
           || (c >= 0xAC00 && c <= 0xD7AF)    // Hangul
           || (c >= 0xF900 && c <= 0xFAFF)    // compatibility ideographs
           || (c >= 0xFE30 && c <= 0xFE4F)    // compatibility forms
           || (c >= 0xFF00 && c <= 0xFFEF)    // full-width forms: ，！？：（）
           || (c >= 0x20000 && c <= 0x3FFFF);  // ideographs, planes 2 and 3
}

char32_t CodePointAt(const QString &s, qsizetype i)
{
    if (i < 0 || i >= s.size())
        return U' ';
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, s[i + 1]);
    return c.unicode();
}

char32_t CodePointBefore(const QString &s, qsizetype i)
{
    if (i <= 0 || i > s.size())
        return U' ';
    const QChar c = s[i - 1];
    if (c.isLowSurrogate() && i >= 2 && s[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(s[i - 2], c);
    return c.unicode();
}

// The text of a line from `from` to `to`: the spaces a line ends on are not drawn.
QString LinePiece(const QString &para, qsizetype from, qsizetype to)
{
    qsizetype end = to;
    while (end > from && para[end - 1].isSpace())
        --end;
    return para.mid(from, end - from);
}

// Where a line may end inside [from, next), a run too wide for a whole line: after the run's last
// '/' that fits (a path breaks between its folders), else after the last character that fits,
// and after one character at least so that the layout moves on.
qsizetype CutInsideRun(const QString &para, qsizetype from, qsizetype next, const QFontMetrics &fm, int width)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, para);
    graphemes.setPosition(from);
    qsizetype lastFit = -1, lastSlash = -1;
    for (qsizetype p = graphemes.toNextBoundary(); p != -1 && p <= next; p = graphemes.toNextBoundary()) {
        if (fm.horizontalAdvance(LinePiece(para, from, p)) > width)
            break;
        lastFit = p;
        if (para[p - 1] == QLatin1Char('/') && p - from > 1)
            lastSlash = p;
    }
    if (lastSlash > from)
        return lastSlash;
    if (lastFit > from)
        return lastFit;
    graphemes.setPosition(from);
    const qsizetype one = graphemes.toNextBoundary();
    return one > from ? one : next;
}

void LayOutParagraph(const QString &para, const QFontMetrics &fm, int width, QStringList &out)
{
    const qsizetype n = para.size();
    // Where the script's rules allow a line to end, less the places inside a run of Latin letters,
    // digits and signs, and after every space: the script's rules keep a word before a path
    // ("rule /etc/...") on the path's line, which a message need not do.
    std::vector<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, para);
    for (qsizetype p = finder.toNextBoundary(); p != -1 && p < n; p = finder.toNextBoundary()) {
        if ((finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)
            && IsBetweenWords(CodePointBefore(para, p), CodePointAt(para, p)))
            breaks.push_back(p);
    }
    for (qsizetype p = 1; p < n; ++p)
        if (para[p - 1].isSpace() && !para[p].isSpace())
            breaks.push_back(p);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    breaks.push_back(n);

    qsizetype start = 0;
    do {
        qsizetype end = -1, next = n;
        for (qsizetype b : breaks) {
            if (b <= start)
                continue;
            if (fm.horizontalAdvance(LinePiece(para, start, b)) > width) {
                next = b;
                break;
            }
            end = b;
        }
        if (end < 0)
            end = CutInsideRun(para, start, next, fm, width);
        out << LinePiece(para, start, end);
        start = end;
        while (start < n && para[start].isSpace())
            ++start;
    } while (start < n);
}

}  // namespace

bool IsBetweenWords(char32_t before, char32_t after)
{
    return QChar::isSpace(before) || QChar::isSpace(after) || IsCjk(before) || IsCjk(after);
}

QStringList LayOutMessageLines(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    for (QString para : text.split(QLatin1Char('\n'))) {
        para.remove(QLatin1Char('\r'));
        LayOutParagraph(para, metrics, width, lines);
    }
    return lines;
}

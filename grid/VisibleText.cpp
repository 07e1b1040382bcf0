#include "grid/VisibleText.h"

#include "platform/qt/DrawText.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>

namespace {

// An index moved back off the second half of a surrogate pair.
qsizetype Snap(QStringView s, qsizetype i)
{
    if (i > 0 && i < s.size() && s[i].isLowSurrogate() && s[i - 1].isHighSurrogate())
        return i - 1;
    return i;
}

// The characters that end a line of a laid-out text.
constexpr std::array<char16_t, 3> kLineBreaks = {u'\n', QChar::LineSeparator, QChar::ParagraphSeparator};

// `text` with each line cut to kCellLineUnits and the whole to kCellTextUnits, from the start. The
// breaks are found by the string's own search, a pass over the text for each kind of break.
QString HeadWithinBounds(QStringView text)
{
    std::array<qsizetype, kLineBreaks.size()> next{};
    const auto find = [&](std::size_t k, qsizetype from) {
        const qsizetype at = text.indexOf(QChar(kLineBreaks[k]), from);
        return at < 0 ? text.size() : at;
    };
    for (std::size_t k = 0; k < next.size(); ++k)
        next[k] = find(k, 0);

    QString out;
    out.reserve(std::min(text.size(), kCellTextUnits));
    qsizetype start = 0;
    for (;;) {
        for (std::size_t k = 0; k < next.size(); ++k) {
            if (next[k] < start)
                next[k] = find(k, start);
        }
        const qsizetype end = *std::min_element(next.begin(), next.end());
        const qsizetype room = std::min(kCellLineUnits, kCellTextUnits - out.size());
        out += text.sliced(start, end - start <= room ? end - start : Snap(text, start + room) - start);
        if (end >= text.size() || out.size() >= kCellTextUnits)
            return out;
        out += text[end];
        start = end + 1;
    }
}

}  // namespace

QString HeadOfText(const QString &text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    return text.first(Snap(text, std::max<qsizetype>(units, 0)));
}

QString CellTextToDraw(const QString &text, const QFont &font, QSize box, unsigned format)
{
    QString shown = text;
    if (text.size() > kCellLineUnits) {
        QString head = HeadWithinBounds(text);
        if (head.size() < text.size())
            shown = std::move(head);
    }
    const bool elide = (format & DT_SINGLELINE) && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS));
    if (elide)
        shown = QFontMetrics(font).elidedText(shown, Qt::ElideRight, box.width());
    return shown;
}

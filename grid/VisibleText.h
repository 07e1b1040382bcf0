#pragma once
// What a cell draws of its text. A text is drawn whole, so its pixels are the ones its layout gives
// (a centred or right-aligned line is placed by its whole width, a wrapped word pushes the lines
// after it down, combining marks and zero-width characters take no room, a right-to-left run is
// reordered as a whole), up to a bound on each line and on the whole cell. Laying out a text costs
// time in proportion to its length (up to about a microsecond a character for mixed scripts) even
// where the box shows a few words of it, and a cell may hold megabytes (a paste): only a text past
// a bound is cut, from its start: its first lines, each to its first kCellLineUnits UTF-16 units,
// all of them to kCellTextUnits. A pair of surrogates is never cut.

#include <QFont>
#include <QSize>
#include <QString>

// The most of one line a cell lays out: twice what an edit box holds (32,767 characters), so every
// line a user types or edits in place draws whole, and a line at the bound lays out in about 5 ms
// (letters) to 50 ms (scripts of both directions mixed).
inline constexpr qsizetype kCellLineUnits = qsizetype(1) << 16;
// The most of a whole cell text a cell lays out, its line breaks included: four edit boxes. Qt
// splits the whole text into runs but shapes only the lines that fill the box; a cell at the bound
// paints in about 5 ms (short lines) to 120 ms (lines at their bound, both directions mixed).
inline constexpr qsizetype kCellTextUnits = qsizetype(1) << 17;

// The first `units` UTF-16 units of `text` (one fewer where the cut would split a surrogate pair).
QString HeadOfText(const QString &text, qsizetype units);

// What a grid cell draws of `text` in a box of `box` pixels under the DrawText `format`: the text
// itself within the bounds above, else its head within them; elided to the box's width where the
// format asks for an ellipsis on a single line.
QString CellTextToDraw(const QString &text, const QFont &font, QSize box, unsigned format);

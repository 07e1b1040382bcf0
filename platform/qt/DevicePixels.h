#pragma once
// Device pixels under the desktop's scale. Layouts, fonts and skins' sizes are logical pixels; a
// painter on a screen (or an image) of device pixel ratio r puts r device pixels in each of them.
// What must stay crisp there goes through these helpers: pictures made at the device's
// resolution are copied onto whole device pixels, and lines one logical pixel wide take a whole
// number of device pixels wherever they fall (a one-pixel pen at 1.5 covers one or two device
// pixels by position).
//
// UI thread only (QPainter).

#include <QColor>
#include <QLine>
#include <QPixmap>
#include <QSize>

class QPainter;
class QWindow;

// Device pixels per logical pixel of what the painter draws on: the device's ratio, or the ratio
// of the image a widget is rendered into. The painter's own world transform is not counted. Never
// below 1: Qt's painter draws no picture at a ratio below 1, so pictures are made at 1 there and
// drawn smaller.
qreal DeviceRatio(const QPainter &p);

// Device pixels of a line one logical pixel wide at a ratio: the nearest whole number, halves
// rounded down (1 at 1.5, 2 at 2), never 0.
int HairlineWidth(qreal ratio);

// The device pixels of a picture of `size` logical pixels made at a ratio (a part pixel counts
// whole).
QSize DeviceSize(QSize size, qreal ratio);

// An empty picture of `size` logical pixels at a ratio: DeviceSize pixels, with the ratio set, so
// a painter on it draws in logical pixels.
QPixmap DevicePixmap(QSize size, qreal ratio);

// Fills horizontal or vertical lines of logical pixels (p1 to p2 inclusive, what a one-pixel pen
// draws of a QLine) with whole device pixels: across the line HairlineWidth pixels from the
// device pixel nearest its logical start, along it from the nearest device pixel of each end.
// At ratio 1 these are exactly the pixels a one-pixel pen draws. A rotated painter draws the
// lines with a one-pixel pen.
void FillHairlines(QPainter &p, const QLine *lines, int count, const QColor &colour);
inline void FillHairline(QPainter &p, const QLine &line, const QColor &colour) { FillHairlines(p, &line, 1, colour); }

// The border pixels of a box (what drawRect of box.adjusted(0, 0, -1, -1) draws with a one-pixel
// pen) as four such lines.
void FillHairFrame(QPainter &p, const QRect &box, const QColor &colour);

// The border of a box, one logical pixel wide, inside the box's own device pixels: the box covers
// the device pixels between the ones nearest its edges (those a widget of that rectangle owns on
// its window, wherever it stands), and each side of the border is HairlineWidth of them. At ratio
// 1 these are the pixels drawRect(box.adjusted(0, 0, -1, -1)) draws with a one-pixel pen. A
// rotated painter draws that rectangle with a one-pixel pen.
void FillInnerFrame(QPainter &p, const QRect &box, const QColor &colour);

// Draws a picture made at the painter's device ratio with its top left on the device pixel
// nearest `at`, pixel for pixel; with `part` (logical pixels of the picture) only that part, in
// its place. Parts cut at the same logical pixel meet without a gap or overlap. A picture of
// another ratio is drawn at its logical size.
void DrawDevicePixmap(QPainter &p, QPoint at, const QPixmap &pm, const QRect &part = QRect());

// Whether a shown window draws at another ratio than the screen it stands on: on Wayland, Qt 6.4
// takes an output's scale for a window only when the window's surface is made or enters another
// output, so a window whose output changed its scale under it keeps the old one (its buffers at
// the old scale, which the compositor blows up or shrinks). Never on other platforms, whose
// windows take their screen's ratio as it changes.
bool DrawsAtAnotherScaleThanItsScreen(const QWindow &window);

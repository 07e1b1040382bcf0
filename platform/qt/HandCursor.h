#pragma once
// The hand cursor of the skinned controls, drawn by the program itself (a pointing hand, hot spot
// at the finger tip), 32 logical pixels square. A control is given the hand at the primary
// screen's device pixel ratio; whenever the pointer enters it, it takes the hand drawn at its
// window's ratio then (the window moved to a screen of another scale, or its screen's scale
// changed), so the window system never blows it up. UI thread only.

#include <QCursor>
#include <QPoint>

const QCursor &HandCursor();
// The hand drawn at a ratio (made once per ratio).
const QCursor &HandCursorAt(qreal ratio);
QPixmap HandCursorPixmap(qreal ratio = 1);
// The hand drawn at a ratio with its hot spot as this platform takes it (HandCursorHotSpot).
QCursor MakeHandCursor(qreal ratio);

// The finger tip of the picture drawn at a ratio, as the window system takes a cursor's hot spot:
// X11 takes it in the picture's own pixels (the device pixel under the tip: (22, 2) at 2x),
// Wayland in logical pixels, scaling it with the picture itself ((11, 1) at any ratio).
QPoint HandCursorHotSpot(qreal ratio, bool logicalHotSpot);

#pragma once
// The hand cursor of the skinned controls, drawn by the program itself (a pointing hand, hot spot
// at the finger tip), 32 logical pixels square, drawn at the primary screen's device pixel ratio.
// UI thread only.

#include <QCursor>

const QCursor &HandCursor();
QPixmap HandCursorPixmap(qreal ratio = 1);

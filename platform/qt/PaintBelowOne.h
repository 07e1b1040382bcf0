#pragma once
// Widgets painted at a device pixel ratio below 1 (a QT_SCALE_FACTOR below 1, or a screen fitted
// below 1 where the window would not fit it at 1). Qt's painter never scales a device down: on a
// picture of ratio 0.75 it draws at 1, so a widget painted into its window's picture would come
// out at its full size, cut to its place at 0.75 (empty boxes, missing strips, the graph over the
// strip). Every widget painted into a picture of a ratio below 1 is drawn here instead, through a
// painter scaled by that ratio, onto the same pixels (`QWidget::render` with the painter): text and
// lines at the ratio, skins made at 1 and drawn smaller (`DeviceRatio` is never below 1).
//
// UI thread only.

// Installs the application's filter of paint events (once per application object; call after it
// exists).
void InstallPaintBelowOne();

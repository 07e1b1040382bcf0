#pragma once
// The places of a top-level window that Qt is not to take in: a window manager's or another
// program's move onto a screen of another ratio, which the program places for that screen itself.
// Under X11 only: elsewhere (Wayland) sizes are logical and nothing is kept from Qt.

#include <functional>

class QWidget;

// Keeps Qt from taking in a place of the window of `widget` (a top level of a fixed size) that
// puts it on a screen of another ratio than the one it is drawn at, at a size other than its fixed
// size at that screen's ratio: Qt would give the window manager size hints of that ratio at once
// (minimum = maximum = the fixed size at that ratio), and window managers take them in the middle
// of a move and resize the window while the user's button is held. `moved` runs instead, from the
// event loop, and the program places the window for that screen itself when it sees fit; Qt takes
// in the place that gives it. The screen is the one whose pixels hold the window's centre, as Qt
// gives a window its screen. Other clients' holds of the window are followed too (FollowHolds,
// WindowHolds.h): `moved` runs again once such a hold ends, `dragged` where its holder moved the
// window by the pointer.
void KeepScreenChangesFromQt(QWidget &widget, std::function<void(bool dragged)> moved);

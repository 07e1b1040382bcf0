#pragma once
// A title drag handed to the window manager, and cancelled where its button came up first: the
// window manager moves the window by its own rules from the grip to the button's release, and
// the program hears of that release from the X server whoever holds the pointer.

#include <QPointF>
#include <QPoint>

#include <functional>

class QWidget;

// Hands a move of the window of `widget` to the window manager (X11's _NET_WM_MOVERESIZE): from
// here on the window moves as the pointer does from the grip, by the window manager's own rules,
// until the left button is released. The grip is the point `inClient` of its client area (in its
// logical pixels) where the window stands, so that the window manager's first step brings it under
// the pointer; or, `putUnderPointer`, the pointer, that point put under it first (a window
// manager may move the pointer to the grip: kwin does). The program's pointer grab is given up.
// False where no running window manager takes such a move (then nothing was sent): one that has
// gone may have left its _NET_SUPPORTED on the root window, which counts only while the window it
// names in _NET_SUPPORTING_WM_CHECK is there and names itself. Under Wayland the compositor's
// move (QWindow::startSystemMove) takes the pointer where it is as the grip.
// Under X11 `released` runs once, as the X server's report is read (before the events read with
// it), when the left button comes up over the window after this, with the point where it came up
// in the window system's pixels: while the window manager holds the pointer, the X server reports
// that release to the window only from the pointer device itself (an XInput 2 slave device),
// which Qt passes on only for a move it started itself, so the program looks for it until it
// comes or the next move is handed over. Where the window manager never took the pointer, the
// release reaches the window as any other too.
bool HandMoveToWindowManager(QWidget &widget, QPointF inClient, bool putUnderPointer, std::function<void(QPoint)> released);

// Whether the X server told the window, from the hand-over of the last move until now, that
// another client's grab of the pointer began or ended over it (a crossing of mode Grab or Ungrab:
// the window manager took the pointer for the move). Asked as the button comes up; the watch of
// the move's release ends here. A window manager that reads the request only after the release
// took nothing by then; where it holds the pointer now, the caller asks the X server of that.
bool PointerTakenForTheMove();

// Cancels a move handed over whose button came up before the window manager took the pointer
// (_NET_WM_MOVERESIZE_CANCEL): a window manager that reads the request late meets the cancel right
// behind it. Some put the window back where their move started (openbox, kwin); the caller places
// it after. Some take no cancel and start such a move all the same, holding the pointer until a
// button's release (icewm; xfwm4, which takes the user's next click for it): a button's release
// sent to the root window follows the cancel and ends that move; the others have no move for it.
void CancelWindowManagerMove(QWidget &widget);

#pragma once
// Where a top-level window really stands, as the window system reports it, and window moves
// handed to the window manager.
//
// Qt keeps its own idea of a top-level's position: the one the program last asked for, until the
// window system says otherwise. Window managers that keep a window inside the screen (metacity,
// mutter, kwin, icewm, xfwm4 under its panel) may place it elsewhere and say nothing, so that idea
// goes stale. Under X11 these functions ask the X server instead; elsewhere (Wayland, the
// offscreen platform) they give Qt's geometry, which is all a program can know there.

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

// A top-level window as the window system shows it, in Qt's global (logical) coordinates: its
// client area and the frame the window manager put around it.
struct WindowPlace {
    QRect client;
    QMargins frame;
    QRect FrameRect() const { return client.marginsAdded(frame); }
};

// Where the window of `widget` stands now; its Qt geometry where no window system can be asked or
// the window is not made yet.
WindowPlace ReportedPlace(const QWidget &widget);

// The pointer as the window system has it now, which may be ahead of the events the program has
// read: where it is and whether the left button is held. Nothing where the window system cannot
// be asked (Wayland, the offscreen platform) or the window of `widget` is not made yet.
struct PointerPlace {
    QPoint at;
    bool leftHeld = false;
};
std::optional<PointerPlace> ReportedPointer(const QWidget &widget);

// Hands a move of the window of `widget` to the window manager (X11's _NET_WM_MOVERESIZE): from
// here on the window moves as the pointer does from `grip` (a global point), by the window
// manager's own rules, until the left button is released. The program's pointer grab is given
// up. Only while the button is held (ReportedPointer): some window managers (icewm) start such a
// move after the release all the same, and the window would follow the pointer until the next
// click. False where no window manager takes such a move (then nothing was sent). Under Wayland
// the compositor's move (QWindow::startSystemMove) takes the pointer where it is as the grip.
bool HandMoveToWindowManager(QWidget &widget, QPoint grip);

// Ends a move handed over that the window manager started after the button was already up (the
// release came before its grab), where the window manager takes a cancel.
void CancelWindowManagerMove(QWidget &widget);

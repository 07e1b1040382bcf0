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
// client area and the frame the window manager put around it. The frame is the whole of it, an X
// border included: a position asked for a top-level (QWidget::move) is where the frame's outer
// corner goes.
struct WindowPlace {
    QRect client;
    QMargins frame;
    bool frameKnown = true;  // false while the window manager is still making the frame (none given)
    QRect FrameRect() const { return client.marginsAdded(frame); }
};

// Where the window of `widget` stands now; its Qt geometry where no window system can be asked or
// the window is not made yet. The frame is the one a running window manager states
// (_NET_FRAME_EXTENTS), else the window the window is framed in, else none; what a window manager
// that has gone left behind counts for nothing.
WindowPlace ReportedPlace(const QWidget &widget);

// Moves the window of `widget` so that the point `inFrame` of it (from its frame's outer corner,
// the frame as ReportedPlace gives it, in the window's own pixels at `ratio`: the ratio it was
// drawn at when that point was taken, since a window a drag takes to a screen of another ratio
// keeps its size in the window system's pixels until the drop) stands at `global` (a global point,
// as a mouse event or ReportedPointer gives it). Under X11 the X server is asked for the window's
// frame and for how its window manager takes a position (the window gravity in its size hints),
// and the move goes to the X server itself: Qt's move takes the frame by Qt's own idea of it,
// which misses a frame's X border (twm's) and keeps a frame that a window manager that has gone
// left behind. The frame's corner is reckoned in the X server's pixels from where `global` is on
// its own screen: where screens of other ratios meet, the corner may stand on another screen than
// the point, and Qt's global coordinates of the two do not share one scale. Elsewhere it is Qt's
// move.
void PutWindowPointAt(QWidget &widget, QPoint inFrame, qreal ratio, QPoint global);

// The pointer as the window system has it now, which may be ahead of the events the program has
// read: where it is and whether the left button is held. Nothing where the window system cannot
// be asked (Wayland, the offscreen platform) or the window of `widget` is not made yet.
struct PointerPlace {
    QPoint at;
    bool leftHeld = false;
};
std::optional<PointerPlace> ReportedPointer(const QWidget &widget);

// Whether the window manager puts the window of `widget` where the program asks when its frame is
// asked to stand at `frame` (global). Inside a screen's free area every window manager does. Past
// the screen's edges only one that lets a program place its window there as it lets its user drag
// it: openbox, and xfwm4 off its panels (the part on each screen inside that screen's free area).
// metacity, mutter and kwin keep a window that stands wholly on the screen inside it, icewm every
// window; so false for them, and wherever the window system cannot be asked.
bool PlacedAsAsked(const QWidget &widget, const QRect &frame);

// Hands a move of the window of `widget` to the window manager (X11's _NET_WM_MOVERESIZE): from
// here on the window moves as the pointer does from `grip` (a global point), by the window
// manager's own rules, until the left button is released. The program's pointer grab is given
// up. False where no running window manager takes such a move (then nothing was sent): one that
// has gone may have left its _NET_SUPPORTED on the root window, which counts only while the
// window it names in _NET_SUPPORTING_WM_CHECK is there and names itself. Under Wayland the
// compositor's move (QWindow::startSystemMove) takes the pointer where it is as the grip.
bool HandMoveToWindowManager(QWidget &widget, QPoint grip);

// Cancels a move handed over whose button came up before the window manager took the pointer
// (_NET_WM_MOVERESIZE_CANCEL): a window manager that reads the request late meets the cancel right
// behind it. Some put the window back where their move started (openbox, kwin); the caller places
// it after. icewm and xfwm4 take no cancel and start such a move all the same, holding the pointer
// until a button's release (xfwm4 takes the user's next click for it): under them a button's
// release sent to the root window follows the cancel, which ends that move.
void CancelWindowManagerMove(QWidget &widget);

// A top-level window and the pointer in the window system's own pixels, as the X server has them
// now. Qt's global coordinates are those pixels divided by a screen's ratio from the screen's top
// left corner: at a fractional ratio they lose a pixel, and right after a window came to another
// screen Qt reads the size the window system kept at the new screen's ratio.
struct NativeWindowState {
    QRect client;             // the window's client area on the X screen
    QPoint pointer;           // the pointer on the X screen
    bool buttonHeld = false;  // a mouse button is down: a drag (the user's, or a window manager's move)
};

// The window of `widget` and the pointer; nothing where no X server can be asked (Wayland, the
// offscreen platform) or the window is not made yet.
std::optional<NativeWindowState> NativeStateOf(const QWidget &widget);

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
#include <QPointF>
#include <QSize>
#include <QRect>

#include <functional>
#include <optional>

class QScreen;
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

// Moves the window of `widget` so that the point `inClient` of its client area (in its logical
// pixels, as a mouse event's position gives it) stands under the pointer. Under X11 the X server is
// asked for the pointer, for the window's size (the window is drawn at the ratio of its size in
// the server's pixels to its logical size, which is the ratio of the screen the program last
// placed it on, whatever screen it now stands on), for its frame and for how its window manager
// takes a position (the window gravity in its size hints), and the move goes to the X server
// itself, all in the server's pixels: Qt's move takes the frame by Qt's own idea of it, which misses
// a frame's X border (twm's) and keeps a frame that a window manager that has gone left behind,
// and Qt's global coordinates of screens of other ratios share no one scale (where monitors are
// not aligned, a point between them is on none). Elsewhere it is Qt's move, the point put at
// `global`.
void PutWindowPointAt(QWidget &widget, QPointF inClient, QPoint global);

// Gives the window of `widget` the client area `native` (in the window system's pixels: place and
// size) in one request, as PutWindowPointAt moves it: a window of a fixed size that takes another
// size shows no size between, and no place between. Nothing where no X server can be asked.
void PlaceWindowAt(QWidget &widget, const QRect &native);

// The screen whose pixels, as the window system has them, hold a point of the window system's;
// where none does (monitors that do not line up), the nearest. Null where there is no screen.
QScreen *ScreenAtNative(QPoint native);
// A rectangle of Qt's global coordinates on `screen` (its geometry, its available area) in the
// window system's pixels that lie wholly inside it: Qt scales a screen's coordinates from its top
// left corner, which both share, and rounds them to whole pixels.
QRect NativeRectOf(const QScreen &screen, const QRect &logical);
// Whether a window of `native` pixels has the size of `logical` pixels at the screen's ratio (a
// pixel of a window manager's rounding aside).
bool HasItsSizeOn(const QScreen &screen, QSize native, QSize logical);

// Keeps Qt from taking in a place of the window of `widget` (a top level of a fixed size) that
// puts it on a screen of another ratio than the one it is drawn at, at a size other than its fixed
// size at that screen's ratio: Qt would give the window manager size hints of that ratio at once
// (minimum = maximum = the fixed size at that ratio), and window managers take them in the middle
// of a move and resize the window while the user's button is held. `moved` runs instead, from the
// event loop, and the program places the window for that screen itself when it sees fit; Qt takes
// in the place that gives it. The screen is the one whose pixels hold the window's centre, as Qt
// gives a window its screen. Whether another client holds the window (a window manager's own
// move: Alt and a drag, the keyboard move; a screenshot tool, a password prompt) is the X
// server's answer, asked where the program would place the window (HeldByAnother) and where a
// crossing or a focus change of the window says a grab began or ended; while a hold is known,
// again once the input events read together are handled (XInput 2's raw events of the master
// devices, which reach the program whoever holds the devices) and at an interval, since a hold
// can end with no event to the window and no input after it. The program's own grabs (its menus)
// are its own. When such a hold ends, `moved` runs, `dragged` where the window went with the
// pointer while it was held (its holder moved it by the pointer). Under X11 only: elsewhere
// (Wayland) sizes are logical and nothing is kept from Qt.
void KeepScreenChangesFromQt(QWidget &widget, std::function<void(bool dragged)> moved);

// Runs `then` from the event loop once no other client holds the pointer (as the X server says; at
// once where none does): a window manager's move ends at the button's release, and where it puts
// the window is known once it lets go.
void WhenLetGo(QWidget &widget, std::function<void()> then);

// Whether another client holds the window of `widget` now, as the X server says at the moment:
// the pointer where it stands over the window, or the keyboard where the window has the focus
// (a button held on the desktop, which a window manager takes, and a grab with the pointer and the
// focus elsewhere do not count); a hold found so counts until neither device is held by another.
// If so, the `moved` of KeepScreenChangesFromQt runs once it lets go (also where this question
// found its end).
bool HeldByAnother(QWidget &widget);

// Whether another client holds the pointer now, as the X server says (a grab of the program's own
// is its own). Asked so that nothing is grabbed: a client that grabs takes any grab of its own
// over, and would end a menu's grab of the program's own.
bool PointerHeldByAnother(const QWidget &widget);

// The pointer as the window system has it now, which may be ahead of the events the program has
// read: where it is and whether the left button is held. Nothing where the window system cannot
// be asked (Wayland, the offscreen platform) or the window of `widget` is not made yet.
struct PointerPlace {
    QPoint at;
    bool leftHeld = false;
};
std::optional<PointerPlace> ReportedPointer(const QWidget &widget);

// Whether every window manager puts a program's window where the program asks when its frame is
// asked to stand at `frame` (global): inside the free area of the screen that holds its centre.
// Past the screen's edges some do (openbox, xfwm4, fluxbox) and some keep a window that stands
// wholly on the screen inside it (metacity, mutter, kwin, icewm every window).
bool PlacedAsAsked(const QRect &frame);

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

// Cancels a move handed over whose button came up before the window manager took the pointer
// (_NET_WM_MOVERESIZE_CANCEL): a window manager that reads the request late meets the cancel right
// behind it. Some put the window back where their move started (openbox, kwin); the caller places
// it after. Some take no cancel and start such a move all the same, holding the pointer until a
// button's release (icewm; xfwm4, which takes the user's next click for it): a button's release
// sent to the root window follows the cancel and ends that move; the others have no move for it.
void CancelWindowManagerMove(QWidget &widget);

// A top-level window and the pointer in the window system's own pixels, as the X server has them
// now. Qt's global coordinates are those pixels divided by a screen's ratio from the screen's top
// left corner: at a fractional ratio they lose a pixel, and right after a window came to another
// screen Qt reads the size the window system kept at the new screen's ratio.
struct NativeWindowState {
    QRect client;    // the window's client area on the X screen
    QPoint pointer;  // the pointer on the X screen
};

// The window of `widget` and the pointer; nothing where no X server can be asked (Wayland, the
// offscreen platform) or the window is not made yet.
std::optional<NativeWindowState> NativeStateOf(const QWidget &widget);

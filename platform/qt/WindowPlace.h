#pragma once
// Where a top-level window really stands, as the window system reports it, and the requests that
// place it there.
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

#pragma once
// A top-level X window's place in the X server's own pixels, and the requests that place it: what
// WindowPlace and WindowMove in this folder read and ask of the X server before they speak Qt's
// coordinates. Under X11 only (XServer.h).

#include "platform/qt/XServer.h"

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <optional>

class QScreen;

namespace xserver {

// Qt's global coordinates are the X server's pixels divided by the screen's scale, counted from
// the screen's top left corner, which both share.
QPoint FromNative(QPoint native, const QScreen *screen);

// The client area of an X window in the server's pixels, and its frame: the extents a running
// window manager states (_NET_FRAME_EXTENTS, top and bottom as they are), else the window it was
// put into, border included, else none.
struct NativePlace {
    QRect client;
    QMargins frame;
    xcb_window_t root = 0;
    bool framed = false;  // put into a window manager's frame
    int frameBorder = 0;  // the X border of the frame's window, part of `frame`
    bool frameKnown = true;  // false while the window manager is still making its frame
};
// Nothing when the window is gone.
std::optional<NativePlace> QueryPlace(xcb_connection_t *c, xcb_window_t window);

// Asks for a window's size hints (ICCCM's WM_NORMAL_HINTS), for PlaceNativeClient.
xcb_get_property_cookie_t AskSizeHints(xcb_connection_t *c, xcb_window_t window);

// Asks the X server to put the client area of `window` at `client` (in the server's pixels; its
// size too where `client` gives another), as its window manager takes a position: by the window
// gravity in its size hints (`hintsAsked`, whose reply it takes), north-west (also where none is
// given) placing the frame's corner inside its X border (twm draws its border of 2 pixels around
// that), static the client area's own corner (which Qt asks for once the program moved the
// window). A window of a fixed size (minimum = maximum, as Qt states it) that is to take another
// size is placed in one step: a window manager takes in new size hints as they come, and hints of
// the new size alone would have it resize the window where it stands before it reads the request
// that places it. So the hints first take both sizes and every size between, in steps of a pixel
// from the smaller, and the request gives place and size together: the size asked is one the
// hints allow, and the window manager keeps it. Then the hints fix the new size, which is also the
// base of their steps: what Qt states for the window's new screen as it takes in the answer.
// (Hints left open to both sizes until then had kwin take the request as a resize of a window a
// user may resize: it moved the window at once and resized it a tenth of a second later, once the
// program had drawn it.)
void PlaceNativeClient(xcb_connection_t *c, xcb_window_t window, const NativePlace &native, const QRect &client,
                       xcb_get_property_cookie_t hintsAsked);

}  // namespace xserver

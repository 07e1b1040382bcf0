#pragma once
// Whether other clients hold the pointer or the keyboard, as the X server says at the moment, asked
// so that nothing is grabbed; what the window code of this folder waits on (WindowHolds). Under
// X11 only (XServer.h).

#include "platform/qt/XServer.h"

#include <QPoint>

namespace xserver {

// What the X server says in one answer of other clients' holds and of one window: whether another
// client holds the pointer or the keyboard, where the pointer stands against the window and
// whether the window has the keyboard's focus.
struct Holds {
    bool pointer = false;
    bool keyboard = false;
    bool over = false;     // the pointer stands over the window
    bool focused = false;  // the window has the keyboard's focus
    QPoint pointerAt;      // the pointer on the root window
    QPoint windowAt;       // the window's top left corner there
    bool Any() const { return pointer || keyboard; }
    // A hold of the window's: the pointer held where it stands over the window (a window
    // manager's move, with the mouse or its keyboard move; a grab taken over it), or the keyboard
    // where the window has the focus. A button held on the desktop, which a window manager's
    // passive grab takes, or another client's grab with the pointer and the focus elsewhere, is
    // no move of the window's.
    bool OfTheWindow() const { return (pointer && over) || (keyboard && focused); }
};

// Asks the X server whether another client holds the pointer or the keyboard, and grabs nothing:
// a grab asked on a window that is never shown is refused as held by another where another client
// holds the device, and as not viewable otherwise (the server looks at the holder first). A grab
// of the program's own counts as another's only to a grab of the other kind (the core protocol's
// or XInput 2's): Qt's menus hold the pointer through XInput 2 and the keyboard through the core
// protocol, so the pointer is held by another where both kinds find it held. In the same answer:
// the pointer against `window`, and the keyboard's focus.
Holds HeldByOthers(xcb_connection_t *c, xcb_window_t window);

}  // namespace xserver

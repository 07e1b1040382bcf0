#pragma once
// Whether other clients hold the pointer or the keyboard, and whether a window is the one under
// the pointer, as the X server says at the moment, asked so that nothing is grabbed: what the
// window code of this folder waits on (WindowHolds). Under X11 only (XServer.h).
//
// The question takes no grab: a grab asked on a window that is never shown is refused as held by
// another where another client holds the device, and as not viewable otherwise (the server looks
// at the holder first). A grab of the program's own counts as another's only to a grab of the
// other kind (the core protocol's or XInput 2's): Qt's menus hold the pointer through XInput 2 and
// the keyboard through the core protocol, so the pointer is held by another where both kinds find
// it held.

#include "platform/qt/XServer.h"

#include <QPoint>

namespace xserver {

// Whether another client holds the pointer: the two grabs of the pointer alone.
bool PointerHeldByOthers(xcb_connection_t *c);

// What the X server says in one answer of other clients' holds and of one window.
struct Holds {
    bool pointer = false;   // another client holds the pointer
    bool keyboard = false;  // another client holds the keyboard
    bool button = false;    // a mouse button is down
    bool focused = false;   // the window has the keyboard's focus (asked only where wanted)
    QPoint pointerAt;       // the pointer on the root window
    QPoint windowAt;        // the window's top left corner there
    bool Any() const { return pointer || keyboard; }
};
// Both devices, the buttons and where the pointer and `window` stand, and where `focus` is asked,
// whether the window has the keyboard's focus: one round trip.
Holds HeldByOthers(xcb_connection_t *c, xcb_window_t window, bool focus);

// Whether `window` is the window under the pointer, as the X server has it: the window the pointer
// is in, which QueryPointer names, not the rectangle the window covers (a window shown above it
// there, another program's menu, is the one under the pointer). A window of input alone shows
// nothing: kwin holds the pointer for its keyboard move and the move from its window menu on one
// that covers the whole screen, and the server names it. Where such a window is the one the
// pointer is in, the window under the pointer is the topmost one shown there, in the stacking
// order of the root's children as the server has it.
bool UnderThePointer(xcb_connection_t *c, xcb_window_t window);

}  // namespace xserver

#pragma once
// A top-level window and the pointer in the window system's own pixels, as the X server has them
// now. Qt's global coordinates are those pixels divided by a screen's ratio from the screen's top
// left corner: at a fractional ratio they lose a pixel, and right after a window came to another
// screen Qt reads the size the window system kept at the new screen's ratio.

#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

struct NativeWindowState {
    QRect client;             // the window's client area on the X screen
    QPoint pointer;           // the pointer on the X screen
    bool buttonHeld = false;  // a mouse button is down: a drag (the user's, or a window manager's move)
};

// The window of `widget` and the pointer; nothing where no X server can be asked (Wayland, the
// offscreen platform) or the window is not made yet.
std::optional<NativeWindowState> NativeStateOf(const QWidget &widget);

#pragma once
// The outputs a window's surface stands on under Qt's Wayland platform, as the compositor tells
// them (wl_surface enter and leave). Qt 6.4 gives a window the output its surface entered first
// (QWaylandWindow::calculateScreenFromSurfaceEvents takes QWaylandSurface::oldestEnteredScreen, the
// first of the surface's list in the order entered) and tells nothing of an output entered after
// it: a window that the compositor moves onto another output while it still overlaps the one it
// came from keeps that one's screen and scale until it leaves it. Qt keeps the list in its surface
// object, whose class it does not export: it is read there, only on the Qt the program was built
// against and only where each entry is one of Qt's screens.

#include <functional>

class QObject;
class QScreen;
class QWindow;

// Calls `changed` in `context` once the compositor has told the surface of `window` that it
// entered or left outputs (a burst of them is one call). Nothing off Wayland, on another Qt than
// the one built against, or before the surface exists (it is made when the window is first
// shown, and again when it is shown after a hide). Watched once per surface.
void WatchSurfaceOutputs(const QWindow &window, QObject *context, std::function<void()> changed);

// The screen of the output the surface of `window` entered last among those it stands on: where
// the compositor put the window last. Null where it is not known (see WatchSurfaceOutputs).
QScreen *OutputEnteredLast(const QWindow &window);

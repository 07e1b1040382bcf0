#pragma once
// A dialog under a Wayland compositor that places windows by kind (GNOME's mutter): Qt gives a
// dialog its parent (xdg_toplevel.set_parent), yet mutter centres a window on its parent only where
// the window is a modal dialog, told through GTK's shell protocol; any other window it places by
// its own rules (the program's dialogs stood at the screen's bottom left, off the main window).
// UI thread only.

class QWindow;

// Tells the compositor, where it offers GTK's shell protocol, that `window` is a modal dialog: once
// for each surface Qt makes it (a window shown again has a new one). Call it after the window's
// platform window is made and before its first picture. Does nothing off Wayland, where the
// compositor offers no such protocol, or where the program was built without libwayland-client.
void TellTheCompositorItIsAModalDialog(QWindow &window);

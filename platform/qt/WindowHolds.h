#pragma once
// Other clients' holds of the pointer and the keyboard, as the X server tells them, and which of
// them hold a top-level window of the program's: a window manager's own move (Alt and a drag, the
// keyboard move), another program's grab over it (a screenshot tool, a password prompt). While
// such a hold lasts the program leaves the window's place and size alone, and places it once the
// hold ends. Under X11 only: elsewhere nothing is held.

#include <functional>

class QWidget;

// Follows other clients' holds of the window of `widget` (a top level). Whether another client
// holds the window (a window manager's own move: Alt and a drag, the keyboard move, the move from
// its window menu; a screenshot tool, a password prompt) is the X server's answer, asked once for
// the events read together where the program would place the window (HeldByAnother) or a crossing
// or a focus change of the window says a grab began or ended; while a hold is known, also once
// the input events read together are handled (XInput 2's raw events of the master devices, which
// reach the program whoever holds the devices) and 200 ms after the last answer, since a hold can
// end with no event to the window and no input after it. The program's own grabs (its menus) are
// its own. When such a hold ends, `moved` runs from the event loop, `dragged` where its holder
// moved the window by the pointer: the window went and the pointer its way, and at the hold's end
// the pointer is over it (the server's answer) at about the point it held; not where the pointer
// stayed while the window was moved under it, or left the moved window or was put on another
// point of it. Under X11 only: elsewhere nothing is held (KeepScreenChangesFromQt,
// ScreenChanges.h, calls it).
void FollowHolds(QWidget &widget, std::function<void(bool dragged)> moved);

// Runs `then` from the event loop once no other client holds the pointer (as the X server says; at
// once where none does): a window manager's move ends at the button's release, and where it puts
// the window is known once it lets go.
void WhenLetGo(QWidget &widget, std::function<void()> then);

// Whether another client holds the window of `widget`, as the X server says for the events read
// so far (asked where no answer came since the last of them): the keyboard where the window has
// the focus, or the pointer where the window is the one under it (the server's answer, not the
// rectangle the window covers) and the hold began over it or holds no button (a keyboard move).
// A button held on the desktop, which a window manager takes, does not count though the window is
// moved under it, nor a grab whose own window is shown under the pointer (another program's menu)
// or with the pointer and the focus elsewhere; a hold found so counts until neither device is
// held by another. If so, the `moved` of FollowHolds runs once it lets go (true too
// where this question found its end, `moved` on its way).
bool HeldByAnother(QWidget &widget);

// Whether another client holds the pointer now, as the X server says (a grab of the program's own
// is its own). Asked so that nothing is grabbed: a client that grabs takes any grab of its own
// over, and would end a menu's grab of the program's own.
bool PointerHeldByAnother(const QWidget &widget);

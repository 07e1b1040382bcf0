#pragma once
// Where the program's popup menus open: every one opens through these calls, under its button or at
// its click, on the screen of the window it belongs to, at every opening, and stays open until the
// user closes it.
//
// QMenu places a menu within the screen whose area holds the point, the first of them where
// screens overlap in Qt's coordinates: a screen whose factor is below 1 (the program's fitting of
// a monitor of another scale, or the user's QT_SCALE_FACTOR below 1 on two monitors) reaches over
// its neighbour, and a menu of a window on that neighbour would be kept within the other screen's
// area and placed at its factor, away from its button. Wherever QMenu's own placing takes another
// screen than the window's, the menu is put on the window's screen at the point, within that
// screen's available area, before the window system is asked to show it, at every opening (a menu
// shown once keeps the screen it was put on, and QMenu places it again within the other); elsewhere
// QMenu's own placing stands.
//
// A menu opened under the pointer stays open where the window manager's focus follows the pointer
// (twm): the focus it gives to the window under the pointer, the menu, as the menu shows does not
// deactivate the application, which would close every popup (PopupFocusKeeper, MenuPlace.cpp). UI thread only.

#include <QPoint>

class QAction;
class QLineEdit;
class QMenu;
class QWidget;

// Opens `menu` with its top left corner at `at`, a point of `owner`, and returns the item chosen
// (null when none, or when the menu went while it was open).
QAction *ExecMenuAt(QMenu *menu, const QWidget *owner, QPoint at);
// The same, returning at once: the menu's items report through their signals.
void PopupMenuAt(QMenu *menu, const QWidget *owner, QPoint at);
// Opens the standard context menu of `edit` (undo, cut, copy, paste, ...) at `at`, a point of
// `owner`, as the edit's own context menu would open it; the menu goes when it closes.
void PopupEditMenuAt(QLineEdit *edit, const QWidget *owner, QPoint at);
// From now on `edit` opens its standard context menu (a right click, the Menu key) through
// PopupEditMenuAt.
void RouteEditMenu(QLineEdit *edit);

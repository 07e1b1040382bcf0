#pragma once
// Who owns a box or dialog, and where it stands. Every box and dialog belongs to a window: the
// modal dialog it comes from, else the main window. That window is its parent, so the window
// system sees it as transient for its owner (no task-bar button of its own, kept above it), and
// it stands with its frame centred on its owner's frame, inside the screen's free area.
//
// Qt's own placement guesses a frame of 10 x 40 pixels for the owner when the owner has none (the
// main window is frameless) and centres the dialog's client area, not its frame. The placement
// here measures instead: the dialog's frame is the one the window manager gave the last dialog of
// its kind; a dialog shown before that is known is placed again once its frame is known, unless
// someone else (another client, the window manager) has moved it meanwhile.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The widget whose window owns the boxes that no dialog is open for; the main view names itself.
// Not owned; forgotten when it is destroyed.
void SetMainOwner(QWidget *widget);
// The window a new box belongs to: the modal dialog that is up, else the main window (null when
// there is neither).
QWidget *DialogOwner();

// The top left corner of a frame of `size` centred on `over`, moved into `area` where it would
// stand out of it; a frame larger than the area keeps its top left corner in it.
QPoint CentredFrameOrigin(const QRect &over, QSize size, const QRect &area);

// Moves the top-level widget so that its frame stands centred on its owner's frame: the window of
// its parent widget, else its transient parent, else the free area of its screen. Where the
// window manager has not framed it yet, its frame is taken as that of the last such window, and
// it is placed again once its own frame is known, if it still stands where it was placed.
void CentreOnOwner(QWidget &window);

// Centres every dialog that its code does not place itself on its owner, at every showing, in
// place of Qt's placement. Installed once on the application; later calls do nothing.
void InstallDialogPlacement();

// Forgets the frames learnt of every kind of window, as if none had been shown: the next window of
// each kind is placed without one, as the first of its kind is. For tests that show the first
// window of a kind again in a process that has shown others.
void ForgetLearntFrames();

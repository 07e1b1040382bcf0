#pragma once
// The program's icon, drawn by code: a dark console tile with an equaliser curve over three
// faders. The same drawing is installed for the desktop as res/zk470.svg and, drawn at the icon
// theme's sizes by res/icons/main.cpp when the program is built, as PNG files.

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The icon at one size (square, transparent corners). The image needs no application object.
QImage ProgramIconImage(int size);
QPixmap ProgramIconPixmap(int size);
// The icon at the sizes window systems ask for, each drawn when first asked for.
QIcon ProgramIcon();

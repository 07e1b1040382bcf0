#pragma once
// What tests may change of platform/qt/Language.cpp beyond its header: the folder Qt's
// translation is read from (Qt's own translations folder when empty), to see the program as it is
// without the file. Takes effect at the next load, that is the next switch to Chinese after an
// English one.

#include <QString>

void SetQtTranslationsFolder(const QString &folder);

#pragma once
// Switching the user interface language. SetUiLanguage sets g_bChinese and announces the change
// once: every window gets QEvent::LanguageChange, which Qt passes on to all its children. A
// widget that shows texts or skins with words re-reads them in its changeEvent:
//
//   void CMyDlg::changeEvent(QEvent *e)
//   {
//       if (e->type() == QEvent::LanguageChange)
//           ApplyTexts();            // the same function the constructor calls
//       QDialog::changeEvent(e);
//   }
//
// Widgets that draw their skins by id at paint time need nothing: the notice repaints them.
// Qt's own texts (the edits' menus, the standard dialogs' buttons) follow the language too: Qt's
// Chinese translation is installed before the notice goes out, so they re-read it translated.
// UI thread only.

#include "res/Strings.h"

#include <QString>

// Sets the language; when it changed, brings Qt's own texts into it, announces it to every window
// and returns true.
bool SetUiLanguage(bool chinese);

// Brings Qt's own texts into the language of g_bChinese: installs Qt's Chinese translation
// (qtbase_zh_CN.qm from Qt's translations folder) for Chinese, removes it for English, and makes
// the default locale the language's (QLocale::setDefault), in which Qt writes file types and
// the file dialogs' dates. Without the file Qt's texts stay English. At start-up, once g_bChinese
// holds the session's language; SetUiLanguage keeps it in step after that. Announces nothing;
// true when Qt's texts changed.
bool ApplyQtTranslations();

// Announces the current language to every window (each re-reads its texts and skins).
void AnnounceLanguageChange();

// The text of an id in the UI language, or in the language asked for.
inline QString QTr(StrId id) { return QString::fromUtf8(Tr(id)); }
inline QString QTr(StrId id, bool chinese) { return QString::fromUtf8(Tr(id, chinese)); }

#pragma once
// Qt's print dialog (the Unix one) has a box for the output file with a completer over the file
// system and a "..." button that opens a save dialog. Both list files with Qt's default icon
// provider, which guesses each file's type from its first bytes on the interface thread: typing
// "/proc/" into the box reads the kernel log, whose reads wait for the next kernel message, and
// freezes the program for good. This gives the box's completer the names-only file model of every
// file dialog of the program (KeepFileModelOffContents) and makes the button open a file dialog
// that goes through KeepFileDialogOffContents, with what Qt's own asks: the same title, a save
// dialog that leaves the overwrite question to the print dialog, the box's path to start from and
// the chosen path written back into the box. Call it on a constructed print dialog before it runs.
// Qt versions whose print dialog has no such box or button are left as they are.

class QDialog;

void KeepPrintDialogOffContents(QDialog &printDialog);

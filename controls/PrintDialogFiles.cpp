/*
 * Finds the print dialog's parts by type and by Qt's object names, swaps each file-system
 * completer model, then replaces every handler of the browse button's click with one that runs a
 * program file dialog modally and copies its first chosen path back into the box.
 */
#include "controls/PrintDialogFiles.h"

#include "controls/FileDialogEx.h"

#include <QAbstractButton>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>

void KeepPrintDialogOffContents(QDialog &printDialog)
{
    // The file models of the dialog's boxes' completers: the output file's box has one.
    for (QLineEdit *box : printDialog.findChildren<QLineEdit *>()) {
        if (box->completer() != nullptr)
            if (auto *model = qobject_cast<QFileSystemModel *>(box->completer()->model()))
                KeepFileModelOffContents(*model);
    }

    auto *edit = printDialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    auto *browse = printDialog.findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
    if (edit == nullptr || browse == nullptr)
        return;
    // Dropping all receivers keeps Qt's own handler from opening its dialog as well.
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, edit, [edit = QPointer<QLineEdit>(edit)] {
        QFileDialog dlg(edit->window(), QCoreApplication::translate("QPrintDialog", "Print To File ..."));
        KeepFileDialogOffContents(dlg);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // the print dialog asks on Print
        const QString current = edit->text();
        // A folder in the box becomes the starting folder; anything else is preselected as the
        // file.
        if (QFileInfo(current).isDir())  // the box may hold just a folder
            dlg.setDirectory(current);
        else
            dlg.selectFile(current);
        // The box is checked again after exec, since it may be destroyed while the modal dialog
        // runs.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty() || edit.isNull())
            return;
        const QString chosen = dlg.selectedFiles().first();
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
}

// The program's file dialog (CFileDialogEx) as a user meets it: a listing never reads a file's
// contents, so a folder of files that block readers cannot freeze the program, and a file's type
// text comes from its name.
#include "controls/FileDialogEx.h"
#include "platform/qt/Language.h"

#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/FileDialogProbe.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Runs `act` on the dialog once it is the modal window, while `run` (which opens it) waits.
int WithModalDialog(const std::function<int()> &run, const std::function<void(QFileDialog *)> &act)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            poll.stop();
            act(dialog);
            dialog->reject();
        }
    });
    poll.start(10);
    return run();
}

const QString kPresetFilter = QStringLiteral(".qxds|*.qxds||");

// The type text the load dialog's listing shows for `listed`, the dialog opened on `start`.
std::string ListedType(const QString &start, const QString &listed)
{
    CFileDialogEx dialog(true, QStringLiteral("qxds"), start, OFN_HIDEREADONLY, kPresetFilter);
    std::string shown;
    WithModalDialog([&] { return dialog.DoModal(); }, [&](QFileDialog *d) {
        auto *model = d->findChild<QFileSystemModel *>();
        ASSERT_NE(model, nullptr);
        const QModelIndex index = model->index(listed);
        ASSERT_TRUE(index.isValid());
        shown = model->type(index).toStdString();
    });
    return shown;
}

TEST(FileDialogEx, TypingProcIntoTheNameBoxLeavesTheInterfaceResponsive)
{
    QtTestApp();
    if (!KernelLogReadable())
        GTEST_SKIP() << "/proc/kmsg is readable by root only; without it no file under /proc blocks a reader";
    const struct {
        const char *name;
        std::function<int(CFileDialogEx &)> run;
    } dialogs[] = {
        {"open", [](CFileDialogEx &d) { return d.DoModal(); }},
        {"folder", [](CFileDialogEx &d) { return d.SelectFolder(QStringLiteral("Folder")); }},
    };
    for (const auto &c : dialogs) {
        CFileDialogEx dialog(true, QStringLiteral("qxds"), QString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                             kPresetFilter);
        bool responsive = false;
        const int result = WithModalDialog([&] { return c.run(dialog); },
                                           [&](QFileDialog *d) { responsive = TypingProcKeepsTheDialogResponsive(d); });
        EXPECT_TRUE(responsive) << c.name;
        EXPECT_EQ(result, 2) << c.name << ": cancelled";
    }
}

// A preset file that starts like a PNG picture is listed by its name's type, not as a picture:
// the dialog never looked inside it.
TEST(FileDialogEx, ListsAFilesTypeByItsNameNotItsContents)
{
    QtTestApp();
    const char *out = std::getenv("ZK_TEST_OUTPUT");
    const fs::path dir = fs::path(out ? out : fs::temp_directory_path().string()) / "file_dialog_types";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "looks-like-a-picture.qxds";
    static const char pngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0";
    std::ofstream(file, std::ios::binary).write(pngStart, sizeof pngStart - 1);
    const QString path = QString::fromStdString(file.string());
    const QMimeType png = QMimeDatabase().mimeTypeForName(QStringLiteral("image/png"));
    if (QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent) != png)
        GTEST_SKIP() << "this system's MIME database does not know PNG by its contents";

    const std::string shownType = ListedType(path, path);
    EXPECT_FALSE(shownType.empty());
    EXPECT_NE(shownType, png.comment().toStdString());
    fs::remove_all(dir);
}

TEST(FileDialogEx, AFoldersTypeFollowsTheInterfacesLanguage)
{
    QtTestApp();
    const char *out = std::getenv("ZK_TEST_OUTPUT");
    const fs::path dir = fs::path(out ? out : fs::temp_directory_path().string()) / "file_dialog_folder";
    fs::remove_all(dir / "inner");
    fs::create_directories(dir / "inner");
    const QString inner = QString::fromStdString((dir / "inner").string());
    struct Case {
        bool chinese;
        const char *type;
    };
    for (const Case c : {Case{true, "文件夹"}, Case{false, "Folder"}}) {
        SetUiLanguage(c.chinese);
        if (c.chinese && QCoreApplication::translate("QFileDialog", "Open") == QStringLiteral("Open"))
            GTEST_SKIP() << "Qt's Chinese translation is not installed";
        EXPECT_EQ(ListedType(QString::fromStdString((dir / "x.qxds").string()), inner), c.type);
    }
    SetUiLanguage(false);
    fs::remove_all(dir);
}

}  // namespace

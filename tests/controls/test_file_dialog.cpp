// The program's file dialog (CFileDialogEx) as a user meets it: a listing never reads a file's
// contents, so a folder of files that block readers cannot freeze the program, a file's type
// text comes from its name, and every column follows the interface's language.
#include "controls/FileDialogEx.h"
#include "platform/qt/Language.h"

#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/FileDialogProbe.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/Deadline.h"

#include <QAbstractProxyModel>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QTimer>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

// Readable failures: the texts as UTF-8.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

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

// The type and date texts the load dialog's detail view shows for the file `name` of `folder`.
struct ListedColumns {
    QString type, modified;
};

ListedColumns ListedRow(const QString &folder, const QString &name)
{
    CFileDialogEx dialog(true, QStringLiteral("qxds"), folder + QStringLiteral("/"), OFN_HIDEREADONLY, kPresetFilter);
    ListedColumns shown;
    WithModalDialog([&] { return dialog.DoModal(); }, [&](QFileDialog *d) {
        auto *files = d->findChild<QFileSystemModel *>();
        auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(files && view);
        const auto cell = [&](int column) {
            QModelIndex index = files->index(folder + QStringLiteral("/") + name, column);
            if (auto *proxy = qobject_cast<QAbstractProxyModel *>(view->model()))
                index = proxy->mapFromSource(index);
            return view->model()->data(index).toString();
        };
        // The type comes with the listing's details, from its own thread.
        ASSERT_TRUE(WaitUntil([&] { return !cell(2).isEmpty(); }, kTestDeadlineMs));
        shown = {cell(2), cell(3)};
    });
    return shown;
}

// A switch of the interface's language reaches every column of a file dialog opened after it,
// not only the folders' type: the files' type and the dates too.
TEST(FileDialogEx, EveryColumnFollowsTheInterfacesLanguage)
{
    QtTestApp();
    const fs::path dir = ScratchDir("file_dialog_columns");
    std::ofstream(dir / "club.qxds", std::ios::binary) << std::string(4409, '\0');
    const QString folder = QString::fromStdString(dir.string());
    const QDateTime saved(QDate(2024, 3, 5), QTime(17, 7));
    QFile file(folder + QStringLiteral("/club.qxds"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(saved, QFileDevice::FileModificationTime));
    file.close();

    SetUiLanguage(false);
    const ListedColumns english = ListedRow(folder, QStringLiteral("club.qxds"));
    SetUiLanguage(true);
    const ListedColumns chinese = ListedRow(folder, QStringLiteral("club.qxds"));
    SetUiLanguage(false);
    const ListedColumns back = ListedRow(folder, QStringLiteral("club.qxds"));

    EXPECT_EQ(english.type, QStringLiteral("unknown"));
    EXPECT_EQ(chinese.type, QStringLiteral("未知"));
    EXPECT_EQ(chinese.modified, QLocale(QLocale::Chinese, QLocale::China).toString(saved, QLocale::ShortFormat));
    EXPECT_NE(english.modified, chinese.modified);
    EXPECT_EQ(back.type, english.type);
    EXPECT_EQ(back.modified, english.modified);
    fs::remove_all(dir);
}

// The detail view of an open file dialog and what its cells show.
struct DetailView {
    QFileSystemModel *files;
    QTreeView *view;

    explicit DetailView(QFileDialog *d)
        : files(d->findChild<QFileSystemModel *>()), view(d->findChild<QTreeView *>(QStringLiteral("treeView")))
    {
    }
    QModelIndex Index(const QString &path, int column) const
    {
        const QModelIndex source = files->index(path, column);
        auto *proxy = qobject_cast<QAbstractProxyModel *>(view->model());
        return proxy ? proxy->mapFromSource(source) : source;
    }
    QString Text(const QString &path, int column) const { return view->model()->data(Index(path, column)).toString(); }
    // The room a cell's text needs, as the view's delegate measures it before it elides.
    int Need(const QString &path, int column) const
    {
        const QModelIndex i = Index(path, column);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        option.fontMetrics = view->fontMetrics();
        return view->itemDelegateForIndex(i)->sizeHint(option, i).width();
    }
    // The cell's text is there, drawn whole, inside the view as it stands.
    bool Whole(const QString &path, int column) const
    {
        const QRect cell = view->visualRect(Index(path, column));
        return !Text(path, column).isEmpty() && cell.width() >= Need(path, column) && cell.left() >= 0
               && cell.right() < view->viewport()->width();
    }
    std::string Describe(const QString &path) const
    {
        QString all;
        for (int column = 0; column < 4; ++column)
            all += QStringLiteral("| \"%1\" in %2 of %3 needed ")
                       .arg(Text(path, column))
                       .arg(view->columnWidth(column))
                       .arg(Need(path, column));
        return all.toStdString() + "| view " + std::to_string(view->viewport()->width());
    }
};

// A file of `bytes` bytes in `dir`, last changed at `when`; its path.
QString MakeFile(const fs::path &dir, const char *name, int bytes, const QDateTime &when)
{
    std::ofstream(dir / name, std::ios::binary) << std::string(size_t(bytes), '\0');
    const QString path = QString::fromStdString((dir / name).string());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime));
    return path;
}

// The size, type and date columns are as wide as what they show, and the name column takes the
// room left: a date of the widest form reads whole, in both languages and in a region's own form,
// in the dialog as it opens, as does every column's header.
TEST(FileDialogEx, EveryColumnShowsItsTextsWhole)
{
    QtTestApp();
    const fs::path dir = ScratchDir("file_dialog_widths");
    const QString club = MakeFile(dir, "club evening.qxds", 4409, QDateTime(QDate(2026, 12, 28), QTime(22, 58)));
    const struct {
        bool chinese;
        QLocale region;  // C: the one the interface's language sets
    } cases[] = {{false, QLocale::c()}, {false, QLocale(QLocale::English, QLocale::UnitedStates)}, {true, QLocale::c()}};
    for (const auto &c : cases) {
        SetUiLanguage(c.chinese);
        if (c.region != QLocale::c())
            QLocale::setDefault(c.region);
        CFileDialogEx dialog(true, QStringLiteral("qxds"), club, OFN_HIDEREADONLY, kPresetFilter);
        WithModalDialog([&] { return dialog.DoModal(); }, [&](QFileDialog *d) {
            const DetailView shown(d);
            ASSERT_TRUE(shown.files && shown.view);
            ASSERT_TRUE(shown.view->isVisible()) << "the dialog opens on its detail view";
            EXPECT_TRUE(WaitUntil([&] { return shown.Whole(club, 1) && shown.Whole(club, 2) && shown.Whole(club, 3); }, kTestDeadlineMs))
                << (c.chinese ? "zh " : "en ") << c.region.name().toStdString() << " " << shown.Describe(club);
            QHeaderView *header = shown.view->header();
            for (int column = 0; column < 4; ++column)
                EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
        });
    }
    SetUiLanguage(false);
    fs::remove_all(dir);
}

// A file that comes while the dialog is open widens the column its text needs, and a column whose
// edge the user dragged keeps the user's width, the name column taking the room left.
TEST(FileDialogEx, ColumnsFollowTheListingAndKeepAWidthTheUserSets)
{
    QtTestApp();
    const fs::path dir = ScratchDir("file_dialog_drag");
    const QDateTime when(QDate(2026, 12, 28), QTime(22, 58));
    const QString club = MakeFile(dir, "club.qxds", 4409, when);
    CFileDialogEx dialog(true, QStringLiteral("qxds"), club, OFN_HIDEREADONLY, kPresetFilter);
    WithModalDialog([&] { return dialog.DoModal(); }, [&](QFileDialog *d) {
        const DetailView shown(d);
        ASSERT_TRUE(shown.files && shown.view);
        ASSERT_TRUE(WaitUntil([&] { return shown.Whole(club, 1) && shown.Whole(club, 3); }, kTestDeadlineMs)) << shown.Describe(club);

        // The user drags the date column's right edge 30 pixels to the left.
        QHeaderView *header = shown.view->header();
        const int before = header->sectionSize(3);
        const int edge = header->sectionViewportPosition(3) + before - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge - 15, y));
        QTest::mouseMove(header->viewport(), QPoint(edge - 30, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge - 30, y));
        ASSERT_EQ(header->sectionSize(3), before - 30) << "the drag reached the header";
        EXPECT_TRUE(WaitUntil([&] { return header->length() == shown.view->viewport()->width(); }, kTestDeadlineMs))
            << "the name column takes the room the drag left: " << header->length() << " of "
            << shown.view->viewport()->width();

        const int sizeWidth = header->sectionSize(1);
        const QString small = MakeFile(dir, "small.qxds", 1023, when);
        ASSERT_TRUE(WaitUntil([&] { return !shown.Text(small, 1).isEmpty(); }, kTestDeadlineMs)) << "the new file is listed";
        ASSERT_GT(shown.Need(small, 1), sizeWidth) << "its size text needs more room than the column had";
        EXPECT_TRUE(WaitUntil([&] { return shown.Whole(small, 1); }, kTestDeadlineMs)) << shown.Describe(small);
        EXPECT_EQ(header->sectionSize(3), before - 30) << "the user's width stays";
    });
    fs::remove_all(dir);
}

// Every entry of the sidebar of places reads whole in the dialog as it opens, at its own size, in
// both languages, and so does a folder of a longer name the user adds to it while the dialog is
// open. Qt keeps the sidebar's width from one dialog to the next (in the user's Qt settings, which
// every Qt program shares): after a dialog in Chinese, whose "计算机" needs little room, "Computer"
// was cut to "Com…".
TEST(FileDialogEx, TheSidebarShowsItsEntriesWhole)
{
    QtTestApp();
    const fs::path dir = ScratchDir("file_dialog_sidebar");
    fs::create_directories(dir / "karaoke evenings");
    const QString added = QString::fromStdString((dir / "karaoke evenings").string());
    for (const bool chinese : {true, false, true}) {
        SetUiLanguage(chinese);
        CFileDialogEx dialog(true, QStringLiteral("qxds"), QString(), OFN_HIDEREADONLY, kPresetFilter);
        WithModalDialog([&] { return dialog.DoModal(); }, [&](QFileDialog *d) {
            auto *sidebar = d->findChild<QListView *>(QStringLiteral("sidebar"));
            ASSERT_NE(sidebar, nullptr);
            ASSERT_TRUE(sidebar->isVisible());
            // Each entry's icon and text, as the sidebar measures them, drawn whole in its cell and
            // inside the sidebar.
            const auto whole = [&](std::string &cut) {
                cut.clear();
                for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
                    const QModelIndex i = sidebar->model()->index(row, 0);
                    const QRect cell = sidebar->visualRect(i);
                    const int need = sidebar->sizeHintForIndex(i).width();
                    if (cell.width() < need || cell.left() < 0 || cell.left() + need > sidebar->viewport()->width())
                        cut += i.data().toString().toStdString() + " needs " + std::to_string(need) + " from " +
                               std::to_string(cell.left()) + " in " + std::to_string(cell.width()) + " of " +
                               std::to_string(sidebar->viewport()->width()) + "; ";
                }
                return cut.empty();
            };
            std::string cut;
            EXPECT_TRUE(WaitUntil([&] { return whole(cut); }, kTestDeadlineMs)) << (chinese ? "zh: " : "en: ") << cut;
            if (!chinese) {
                EXPECT_EQ(sidebar->model()->index(0, 0).data().toString(), QStringLiteral("Computer"));
            }
            QList<QUrl> urls = d->sidebarUrls();
            urls << QUrl::fromLocalFile(added);
            d->setSidebarUrls(urls);
            EXPECT_TRUE(WaitUntil([&] { return whole(cut); }, kTestDeadlineMs)) << (chinese ? "zh: " : "en: ") << cut;
        });
    }
    SetUiLanguage(false);
    fs::remove_all(dir);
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
    const fs::path dir = ScratchDir("file_dialog_types");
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
    const fs::path dir = ScratchDir("file_dialog_folder");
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

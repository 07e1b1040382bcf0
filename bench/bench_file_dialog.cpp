// The program's file dialog opened on a folder of many files, as the preset and firmware commands
// open it (Qt's dialog through KeepFileDialogOffContents): made, shown, run until every file of
// the folder is listed, its listing thread has said the folder is loaded and the zero timers that
// follow have run (the columns fitted to the listing), then closed. Per opening, for folders of
// 200, 2000 and 20000 files.
//
//   bench_file_dialog                      # a RelWithDebInfo or Release build, offscreen

#include <benchmark/benchmark.h>

#include "BenchKit.h"
#include "controls/FileDialogEx.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// A folder of `count` preset files of the same size, changed at times a minute apart, made once.
const QString &Folder(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &dir = folders[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        const QDateTime first(QDate(2026, 1, 1), QTime(0, 0));
        for (int i = 0; i < count; ++i) {
            QFile file(dir->filePath(QStringLiteral("preset %1.qxds").arg(i, 5, 10, QLatin1Char('0'))));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(QByteArray(4409, '\0'));
                file.flush();
                file.setFileTime(first.addSecs(60LL * i), QFileDevice::FileModificationTime);
            }
        }
    }
    static QString path;
    path = dir->path();
    return path;
}

void BM_FileDialogListsAFolder(benchmark::State &state)
{
    benchkit::OffscreenApp();
    const int count = int(state.range(0));
    const QString folder = Folder(count);
    for (auto _ : state) {
        QFileDialog dialog(nullptr, QString(), folder, QStringLiteral("*.qxds (*.qxds)"));
        KeepFileDialogOffContents(dialog);
        auto *files = dialog.findChild<QFileSystemModel *>();
        bool loaded = false;
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog, [&](const QString &path) {
            if (QDir(path) == QDir(folder))
                loaded = true;
        });
        dialog.show();
        QDeadlineTimer deadline(60000);
        while (!(loaded && files->rowCount(files->index(folder)) == count) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (deadline.hasExpired()) {
            state.SkipWithError("the folder was not listed within a minute");
            break;
        }
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        dialog.hide();
    }
}
BENCHMARK(BM_FileDialogListsAFolder)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

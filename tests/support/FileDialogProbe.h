#pragma once
// Whether a file dialog (or a name box with a file completer) keeps the interface thread free while
// it lists a folder whose files block readers: typing "/proc/" into its name box makes it list
// /proc, where the kernel log's reads wait for the next kernel message. A dialog that reads file
// contents on the interface thread never comes back; a watchdog then ends the test process with a
// message instead of hanging the run.

#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/Deadline.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

// The kernel log is readable by root only; elsewhere no file under /proc blocks a reader.
inline bool KernelLogReadable() { return ::access("/proc/kmsg", R_OK) == 0; }

// Aborts the process with `what` unless it is destroyed within `limit`.
class CHangWatchdog {
public:
    CHangWatchdog(std::chrono::seconds limit, std::string what)
        : m_thread([this, limit, what = std::move(what)] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                  std::fprintf(stderr, "\nFAILED: %s\n", what.c_str());
                  std::fflush(stderr);
                  std::abort();
              }
          })
    {
    }
    ~CHangWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    CHangWatchdog(const CHangWatchdog &) = delete;
    CHangWatchdog &operator=(const CHangWatchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// Types "/proc/" into `edit`, a name box of the shown `window` whose listing comes from `model`,
// as a user does, waits until /proc is listed and then until a zero timer fires. True when both
// happened: the interface thread went on serving its event loop. Aborts the process when the
// interface thread stays blocked.
inline bool TypingProcKeepsTheBoxResponsive(QWidget *window, QLineEdit *edit, QFileSystemModel *model)
{
    if (window == nullptr || model == nullptr || edit == nullptr)
        return false;
    bool listed = false;
    struct Connection {
        QMetaObject::Connection c;
        ~Connection() { QObject::disconnect(c); }
    } const watch{QObject::connect(model, &QFileSystemModel::directoryLoaded, window, [&listed](const QString &path) {
        if (QDir::cleanPath(path) == QStringLiteral("/proc"))
            listed = true;
    })};
    if (!WaitUntil([window] { return QApplication::activeWindow() == window; }, kTestDeadlineMs))
        return false;
    CHangWatchdog watchdog(std::chrono::seconds(120),
                           "the dialog blocked the interface thread while listing /proc "
                           "(it read a file's contents: /proc/kmsg waits for kernel messages)");
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("/proc/"));
    if (!WaitUntil([&listed] { return listed; }, kTestDeadlineMs))
        return false;
    bool fired = false;
    QTimer zero;
    zero.setSingleShot(true);
    QObject::connect(&zero, &QTimer::timeout, [&fired] { fired = true; });
    zero.start(0);
    return WaitUntil([&fired] { return fired; }, kTestDeadlineMs);
}

// The same for a file dialog's name box.
inline bool TypingProcKeepsTheDialogResponsive(QFileDialog *dialog)
{
    return TypingProcKeepsTheBoxResponsive(dialog, dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")),
                                           dialog->findChild<QFileSystemModel *>());
}

/*
 * Reports start-up and resize costs of the shown window once its first frame is painted, then
 * quits the application. InstallStartupProbe reads the switches from the environment and, only
 * where one is on, hands AfterFirstFrame a callback. FirstFrameDone prints the placement, then the
 * time and peak memory, then resident memory around a series of resizes, flushing each so a
 * reading parent gets it before the quit.
 */
#include "platform/qt/StartupProbe.h"

#include "platform/qt/FirstFrame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The same clock as ZK_PROBE_START_NS, so the difference is elapsed time regardless of changes to
// the wall clock.
long long MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// A value of /proc/self/status in KiB ("VmRSS:" now, "VmHWM:" the peak so far), or -1.
long StatusKb(const char *key)
{
    const std::size_t keyLen = std::strlen(key);
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, keyLen) == 0) {
            // strtol skips the whitespace after the key and stops at " kB": "VmHWM:\t  52344 kB"
            // gives 52344.
            kb = std::strtol(line + keyLen, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb;
}

// A logical rectangle of a screen in that screen's device pixels.
QRect DeviceRect(const QRect &r, qreal ratio)
{
    // Each coordinate is rounded on its own: x 0 and width 1000 at ratio 1.25 give 0 and 1250.
    return QRect(QPoint(qRound(r.x() * ratio), qRound(r.y() * ratio)),
                 QSize(qRound(r.width() * ratio), qRound(r.height() * ratio)));
}

void PrintPlacement(QWidget *window)
{
    const QScreen *screen = window->screen();
    const qreal ratio = window->devicePixelRatioF();
    const QRect w = DeviceRect(window->frameGeometry(), ratio);
    const QRect a = screen ? DeviceRect(screen->availableGeometry(), screen->devicePixelRatio()) : QRect();
    std::printf("window %.6f %d %d %d %d\navailable %d %d %d %d\n", ratio, w.x(), w.y(), w.width(), w.height(), a.x(), a.y(),
                a.width(), a.height());
    for (const QScreen *s : QGuiApplication::screens())
        std::printf("screen %s %.6f\n", qPrintable(s->name()), s->devicePixelRatio());
    std::fflush(stdout);
}

void FirstFrameDone(QWidget *window, long long startNs, int resizes, bool placement)
{
    if (placement)
        PrintPlacement(window);
    // toLongLong gives 0 for an unset or non-numeric variable, which skips the timing line.
    if (startNs > 0) {
        const double ms = (MonotonicNs() - startNs) / 1e6;
        std::printf("first-paint-ms %.3f\npeak-rss-kb %ld\n", ms, StatusKb("VmHWM:"));
        std::fflush(stdout);
    }
    if (resizes > 0) {
        const long before = StatusKb("VmRSS:");
        const QSize base = window->size();
        for (int i = 1; i <= resizes; ++i) {
            // Every step is a new size: i=1 adds 1 and 0, i=2 adds 2 and 1.
            window->resize(base.width() + i, base.height() + i / 2);
            window->repaint();
            // Handles the resize's events before the next step, so each size is really laid out
            // and painted.
            QCoreApplication::processEvents();
        }
        std::printf("rss-kb %ld %ld\n", before, StatusKb("VmRSS:"));
        std::fflush(stdout);
    }
    QCoreApplication::quit();
}

}  // namespace

void InstallStartupProbe(QWidget *window)
{
    const bool firstPaint = qEnvironmentVariableIsSet("ZK_PROBE_FIRST_PAINT");
    const int resizes = qEnvironmentVariableIntValue("ZK_PROBE_RESIZES");
    const bool placement = qEnvironmentVariableIsSet("ZK_PROBE_PLACEMENT");
    // qEnvironmentVariableIntValue gives 0 when unset or not a number, which leaves resizing off.
    if (!window || (!firstPaint && resizes <= 0 && !placement))
        return;
    const long long startNs = qEnvironmentVariable("ZK_PROBE_START_NS").toLongLong();
    AfterFirstFrame(window, [window, startNs, resizes, placement] { FirstFrameDone(window, startNs, resizes, placement); });
}

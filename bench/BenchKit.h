#pragma once
// What the headless benches share: one offscreen application for the process, and the peak
// resident memory of the process so far.

#include <QApplication>

#include <sys/resource.h>

namespace benchkit {

// With `keepNamedPlatform`, a platform that QT_QPA_PLATFORM names is kept (xcb under Xvfb: a window
// system's windows cost what they cost on a desktop). The first call makes the application.
inline QApplication &OffscreenApp(bool keepNamedPlatform = false)
{
    static int argc = 1;
    static char arg0[] = "bench";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = [keepNamedPlatform] {
        if (!keepNamedPlatform || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

inline double PeakRssMb()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

}  // namespace benchkit

// Memory the firmware update dialog keeps per opening: the view, inside the program's main and
// child frames, opens the dialog with its command; the dialog is shown, painted and closed by a
// click on its Quit button, as a user does; between openings the event loop runs as the
// program's does. 20 openings warm up, then 300 are measured. Reported per
// opening: the growth of the resident set (/proc/self/statm) and of the heap in use (mallinfo2,
// which the allocator's own reserve does not blur), over the first 60 and over all 300.
//
//   bench_update_dialog                 # a RelWithDebInfo or Release build, offscreen
//   QT_QPA_PLATFORM=xcb xvfb-run -a bench_update_dialog      # with an X server's windows
//
// A leak shows as a steady growth per opening in both; a cache that fills shows as growth in the
// first 60 that stops later.

#include <benchmark/benchmark.h>

#include "BenchKit.h"
#include "ViewBenchRig.h"
#include "app/ChildFrm.h"
#include "app/MainFrm.h"
#include "app/UpgradeDlg.h"
#include "app/VRX530View.h"
#include "controls/ConsoleStyle.h"
#include "model/KTV_Data.h"
#include "platform/Settings.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/support/TestDoubles.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Offscreen unless QT_QPA_PLATFORM names another platform.
QApplication &App() { return benchkit::OffscreenApp(true); }

double ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

double HeapInUseKb() { return double(::mallinfo2().uordblks) / 1024.0; }

void BM_UpdateDialogOpenClose(benchmark::State &state)
{
    QApplication &app = App();
    ApplyConsolePalette(app);
    benchkit::ViewBenchRig rig;
    CKTV_Data &doc = rig.doc;
    CMainFrame frame;
    CChildFrame *child = frame.OpenChild(nullptr);
    auto *viewWidget = new CVRX530View(doc, &rig.hid, child);
    CVRX530View &view = *viewWidget;
    child->SetView(viewWidget);
    view.Backend().Net().SetPinger([](const std::string &) { return false; });
    frame.show();

    bool shown = false;
    const auto openAndClose = [&] {
        shown = false;
        QTimer::singleShot(0, viewWidget, [&] {
            auto *dlg = qobject_cast<CUpgradeDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            shown = QTest::qWaitForWindowExposed(dlg);
            QTest::mouseMove(dlg->QuitButton());
            QTest::mouseClick(dlg->QuitButton(), Qt::LeftButton);
        });
        view.OnFirmwareUpdate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };

    for (auto _ : state) {
        for (int i = 0; i < 20; ++i)
            openAndClose();
        const double rss0 = ResidentKb(), heap0 = HeapInUseKb();
        double rss60 = 0, heap60 = 0;
        int opened = 0;
        for (int i = 1; i <= 300; ++i) {
            openAndClose();
            opened += shown;
            if (i == 60) {
                rss60 = ResidentKb();
                heap60 = HeapInUseKb();
            }
        }
        state.counters["opened"] = opened;
        state.counters["rss_kB_per_open_first60"] = (rss60 - rss0) / 60;
        state.counters["rss_kB_per_open_300"] = (ResidentKb() - rss0) / 300;
        state.counters["heap_kB_per_open_first60"] = (heap60 - heap0) / 60;
        state.counters["heap_kB_per_open_300"] = (HeapInUseKb() - heap0) / 300;
    }
    view.Shutdown();
}
BENCHMARK(BM_UpdateDialogOpenClose)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The view connected and idle while its device plays music (the output levels change in every
// status reply), with the level page shown (page:1) and with the output page (page:0): the
// wake-ups and CPU time of the UI (main) thread, and the status notices the link posts to the view.
// per_s is the most level notices a second the page's status watch lets through: the meters' rate,
// or 0, a notice with every reply that changes the levels, as the code before posted them.
// No page a user can open shows the levels, so bench_idle cannot show this one: here the view runs
// in this process, headless, in the program's frames, connected to the simulated device over the
// in-process HID transport (whose device answers on the link's worker thread). Once the connection
// read is in, it measures for a span (ZK_BENCH_IDLE_SECONDS, default 30); the medians of
// ZK_BENCH_RUNS runs (default 3) are reported:
//
//   build/bench/bench_idle_level_page
//
// ui_wakeups_per_s: voluntary context switches of the main thread per second; ui_cpu_s_per_min: its
// CPU seconds per minute; cpu_s_per_min: the whole process's (the worker and the simulated device
// among them); notices_per_s and polls_per_s: status notices posted to the view and status polls
// the device answered, per second.

#include <benchmark/benchmark.h>

#include "BenchKit.h"
#include "ViewBenchRig.h"
#include "BenchStats.h"
#include "app/ChildFrm.h"
#include "app/MainFrm.h"
#include "app/VRX530View.h"
#include "controls/ConsoleStyle.h"
#include "controls/DisplayDlg.h"
#include "link/KTVCommand.h"
#include "link/LinkMessages.h"
#include "link/LinkState.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "model/ModeItemTable.h"
#include "panels/level/LevelDelayDlg.h"
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "protocol/CommandFrame.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/support/TestDoubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

double SpanSeconds() { return benchkit::IdleSeconds(); }
int Runs() { return benchkit::Runs(3); }

// Runs the application's event loop for ms milliseconds (no polling of its own).
void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class Pred> bool RunUntil(Pred pred, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > limitMs)
            return false;
        RunEventLoop(20);
    }
    return true;
}

std::size_t StatusPolls(const zksim::Device &dev)
{
    std::size_t n = 0;
    for (const zksim::Frame &f : dev.Requests())
        n += f.cmd == CMD_READ && f.type == OBJ_SYSTEM && f.channel == SYS_STATUS;
    return n;
}

double VoluntarySwitchesOfThisThread()
{
    std::ifstream status("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stod(line.substr(line.find(':') + 1));
    return 0;
}

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Figures {
    double uiWakeups = 0, uiCpu = 0, cpu = 0, notices = 0, polls = 0;
    bool ok = false;
};

Figures RunView(bool levelPage, int perSecond)
{
    // As the program's start-up leaves them.
    ResetDeviceImageGlobals();
    ResetLinkState();
    g_ModeItemTable.Init();
    g_nLinkMode = LINK_NONE;
    benchkit::ViewBenchRig rig;
    zksim::Device &dev = rig.dev;
    CKTV_Data &doc = rig.doc;
    doc.FillImage();
    {
        std::lock_guard lock(g_csImage);
        zksim::Image img{};
        std::copy(g_CurImage.bytes.begin(), g_CurImage.bytes.end(), img.begin());
        dev.SetCurrentImage(img);
    }
    Figures r;
    {
        CMainFrame frame;
        CChildFrame *child = frame.OpenChild(nullptr);
        auto *view = new CVRX530View(doc, &rig.hid, child);
        child->SetView(view);
        view->Backend().Net().SetPinger([](const std::string &) { return false; });
        frame.show();
        view->Controller().OnAutoConnect();
        CCountingMessageTarget counter(*view->MessageTarget(), WM_DEV_STATUS_RECEIVED);
        const bool connected = RunUntil([&] { return g_bDeviceOnline.load() && !g_bTransferring.load(); }, 60000) &&
                               RunUntil([&] { return !view->TransferPopup()->isVisible(); }, 60000);
        if (connected) {
            {
                std::lock_guard lock(g_csLink);
                view->Command().SetOwner(&counter);
            }
            if (levelPage)
                view->OnPageButton(CVRX530View::IDC_PAGE_VOLUME);
            if (levelPage && perSecond != int(CLevel_Delay_Dlg::kMetersPerSecond)) {
                view->Command().StatusWatch().Set(
                    CStatusWatch::Bytes(CLevel_Delay_Dlg::kMeterStatusByte, CLevel_Delay_Dlg::kOutputs), unsigned(perSecond));
            }
            dev.MoveOutputLevel(true);
            RunEventLoop(2000);

            const double spanMs = SpanSeconds() * 1000;
            QElapsedTimer t;
            const double wake0 = VoluntarySwitchesOfThisThread();
            const double ui0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const long notices0 = counter.Count();
            const std::size_t polls0 = StatusPolls(dev);
            t.start();
            RunEventLoop(int(spanMs));
            const double seconds = double(t.nsecsElapsed()) / 1e9;
            r.uiWakeups = (VoluntarySwitchesOfThisThread() - wake0) / seconds;
            r.uiCpu = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ui0) / seconds * 60;
            r.cpu = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / seconds * 60;
            r.notices = double(counter.Count() - notices0) / seconds;
            r.polls = double(StatusPolls(dev) - polls0) / seconds;
            r.ok = levelPage == (view->LevelPage() && view->LevelPage()->isVisible());
        }
        view->Shutdown();  // the link stops before the counter goes
        {
            std::lock_guard lock(g_csLink);
            view->Command().SetOwner(view->MessageTarget());
        }
    }
    return r;
}

void BM_MusicPlaying(benchmark::State &state)
{
    ApplyConsolePalette(benchkit::OffscreenApp());
    const bool levelPage = state.range(0) != 0;
    const int perSecond = int(state.range(1));
    std::vector<double> wake, ui, cpu, notices, polls;
    for (auto _ : state) {
        const Figures f = RunView(levelPage, perSecond);
        if (!f.ok) {
            state.SkipWithError("the view did not connect, or the page was not shown");
            return;
        }
        wake.push_back(f.uiWakeups);
        ui.push_back(f.uiCpu);
        cpu.push_back(f.cpu);
        notices.push_back(f.notices);
        polls.push_back(f.polls);
        state.SetIterationTime(SpanSeconds());
    }
    state.counters["ui_wakeups_per_s"] = benchkit::Median(wake);
    state.counters["ui_cpu_s_per_min"] = benchkit::Median(ui);
    state.counters["cpu_s_per_min"] = benchkit::Median(cpu);
    state.counters["notices_per_s"] = benchkit::Median(notices);
    state.counters["polls_per_s"] = benchkit::Median(polls);
}

}  // namespace

BENCHMARK(BM_MusicPlaying)
    ->ArgNames({"page", "per_s"})
    ->Args({0, CLevel_Delay_Dlg::kMetersPerSecond})
    ->Args({1, CLevel_Delay_Dlg::kMetersPerSecond})
    ->Args({1, 0})
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(Runs());

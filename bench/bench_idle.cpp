// The program connected and idle: its CPU time and the wake-ups of its UI thread while it polls
// the device's status and the user does nothing, with a device whose levels stay still (music:0)
// and with one playing music, whose output levels change in every status reply (music:1). Each run starts
// zk470 afresh, headless
// (QT_QPA_PLATFORM=offscreen unless set), with settings that point its network link at a simulated
// device on 127.0.0.1 run by this benchmark; once the connection read is in and the link polls,
// it measures for a span (ZK_BENCH_IDLE_SECONDS, default 30) and ends the program.
//
//   build/bench/bench_idle --benchmark_filter=Program
//
// Reported, per run (median of ZK_BENCH_RUNS runs, default 3): CPU seconds per minute (user +
// system, from /proc/<pid>/stat), voluntary context switches of the UI (main) thread per second
// (each one a sleep the thread was woken from), and the status polls per second the device
// answered. The bare loop is the yardstick of the same polls at the same times: the real TCP
// transport and reply parser on a thread of this benchmark, one step to queue the request and one
// to send it and read the reply, 5 ms apart, with nobody to wake; its CPU is that thread's own.
// With ZK_BENCH_BASELINE_BIN naming another build of the program (the code before a change), that
// build and this one run in turn and the ratios this / baseline are reported:
//
//   ZK_BENCH_BASELINE_BIN=/path/to/old/build/app/zk470 build/bench/bench_idle --benchmark_filter=Baseline
//
// The program shows no page with the levels here (none a user can open); bench_idle_level_page
// measures the view with the level page open.

#include "BenchStats.h"
#include "protocol/CommandFrame.h"
#include "link/KTVCommand.h"
#include "link/LinkState.h"
#include "link/LinkWorker.h"
#include "link/Net_Socket.h"
#include "model/DeviceImage.h"
#include "model/ImageFrames.h"
#include "platform/GlobalData.h"
#include "tests/support/TestDoubles.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimTcpServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double SpanSeconds() { return benchkit::IdleSeconds(); }
int Runs() { return benchkit::Runs(3); }

using benchkit::Median;

std::size_t StatusPolls(const zksim::Device &dev)
{
    std::size_t n = 0;
    for (const zksim::Frame &f : dev.Requests())
        n += f.cmd == CMD_READ && f.type == OBJ_SYSTEM && f.channel == SYS_STATUS;
    return n;
}

bool ConnectionReadIn(const zksim::Device &dev)
{
    for (const zksim::Frame &f : dev.Requests())
        if (f.cmd == CMD_READ && f.type == OBJ_OUTPUT && f.channel == DeviceImage::kOutCount - 1)
            return true;
    return false;
}

struct Sample {
    double cpuSeconds = 0;     // user + system of every thread of the process
    double uiSwitches = 0;     // voluntary context switches of the main thread
};

std::optional<Sample> ReadSample(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return std::nullopt;
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream rest(text.substr(close + 2));
    std::vector<std::string> f;
    for (std::string w; rest >> w;)
        f.push_back(w);
    if (f.size() < 13)
        return std::nullopt;
    Sample s;
    s.cpuSeconds = (std::stod(f[11]) + std::stod(f[12])) / double(::sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            s.uiSwitches = std::stod(line.substr(line.find(':') + 1));
    return s;
}

struct Idle {
    double cpuPerMinute = -1;
    double uiWakeupsPerSecond = 0;
    double pollsPerSecond = 0;
};

// A folder of the run's own: the settings naming the simulated device, the runtime folder.
class RunFolder {
public:
    explicit RunFolder(int port)
    {
        char templ[] = "/tmp/zk470-bench-idle-XXXXXX";
        if (::mkdtemp(templ) == nullptr)
            return;
        m_path = templ;
        std::filesystem::create_directories(m_path / "ZK-470");
        std::ofstream(m_path / "ZK-470" / "QX-ZK-470-GV1.00_GB2312.conf")
            << "[Network]\nAddress=127.0.0.1\nPort=" << port << "\n";
    }
    ~RunFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;
    const std::filesystem::path &Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

pid_t Start(const char *program, const RunFolder &folder)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("XDG_CONFIG_HOME=", 0) != 0 && v.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("XDG_CONFIG_HOME=" + folder.Path().string());
    env.push_back("XDG_RUNTIME_DIR=" + folder.Path().string());
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> envp;
    for (std::string &v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char *argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + 10s;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

template <class Pred> bool WaitFor(Pred pred, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// One run of the program: started, connected, left idle for the span, ended. With `music`, the
// device's output levels change in every status reply.
Idle RunProgram(const char *program, bool music)
{
    zksim::Device dev;
    dev.MoveOutputLevel(music);
    zksim::TcpServer server(dev);
    RunFolder folder(server.Port());
    Idle r;
    if (folder.Path().empty())
        return r;
    const pid_t pid = Start(program, folder);
    if (pid <= 0)
        return r;
    // Connected, read in, polling; then a moment for what the connection's end still shows (the
    // transfer popup's last words) to go.
    bool ready = WaitFor([&] { return ConnectionReadIn(dev); }, 60s);
    if (ready) {
        const std::size_t from = StatusPolls(dev);
        ready = WaitFor([&] { return StatusPolls(dev) >= from + 20; }, 60s);
    }
    if (ready)
        std::this_thread::sleep_for(3s);
    const auto t0 = Clock::now();
    const std::size_t polls0 = StatusPolls(dev);
    const std::optional<Sample> s0 = ReadSample(pid);
    if (ready && s0)
        std::this_thread::sleep_for(std::chrono::duration<double>(SpanSeconds()));
    const std::optional<Sample> s1 = ReadSample(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const std::size_t polls1 = StatusPolls(dev);
    Stop(pid);
    if (!ready || !s0 || !s1)
        return r;
    r.cpuPerMinute = (s1->cpuSeconds - s0->cpuSeconds) / seconds * 60;
    r.uiWakeupsPerSecond = (s1->uiSwitches - s0->uiSwitches) / seconds;
    r.pollsPerSecond = double(polls1 - polls0) / seconds;
    return r;
}

// The same polls at the same times with nothing but the link: the TCP transport's steps on a thread
// of their own, the request queued by one step and sent and answered by the next, 5 ms apart.
Idle RunBareLoop(bool music)
{
    zksim::Device dev;
    dev.MoveOutputLevel(music);
    zksim::TcpServer server(dev);
    CMemorySettings settings;
    SetAppSettings(&settings);
    ResetDeviceImageGlobals();
    ResetLinkState();
    g_strWifiIp = "127.0.0.1";
    g_nWifiPort = server.Port();
    CKTVCommand cmd;  // no owner: nobody is told of a reply
    CNet_Socket net;
    net.SetPinger([](const std::string &) { return true; });
    net.SetCheckPause(0);
    std::atomic<bool> running{true};
    Idle r;
    if (net.CheckConnection(running) != 1 || !net.Connect()) {
        SetAppSettings(nullptr);
        return r;
    }
    g_nLinkMode = LINK_TCP;
    g_bNetOpen = 1;
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        const NextChangeFn next = [] { return BuildSystemRequestFrame(SYS_STATUS, 0); };
        const PauseFn pause = [](int ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return true;
        };
        while (!stop) {
            {
                std::lock_guard lock(g_csLink);
                net.NormalStep(cmd, next);
            }
            net.AfterStep(cmd, pause);
            std::this_thread::sleep_for(std::chrono::milliseconds(CLinkWorker::kStepPauseMs));
        }
    });
    clockid_t clock{};
    pthread_getcpuclockid(loop.native_handle(), &clock);
    const auto cpu = [&] {
        timespec ts{};
        clock_gettime(clock, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    };
    std::this_thread::sleep_for(1s);
    const auto t0 = Clock::now();
    const double c0 = cpu();
    const std::size_t polls0 = StatusPolls(dev);
    std::this_thread::sleep_for(std::chrono::duration<double>(SpanSeconds()));
    const double c1 = cpu();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const std::size_t polls1 = StatusPolls(dev);
    stop = true;
    loop.join();
    net.Close();
    g_nLinkMode = LINK_NONE;
    SetAppSettings(nullptr);
    r.cpuPerMinute = (c1 - c0) / seconds * 60;
    r.pollsPerSecond = double(polls1 - polls0) / seconds;
    return r;
}

void Report(benchmark::State &state, const std::string &name, const std::vector<Idle> &runs)
{
    std::vector<double> cpu, wake, polls;
    for (const Idle &r : runs) {
        cpu.push_back(r.cpuPerMinute);
        wake.push_back(r.uiWakeupsPerSecond);
        polls.push_back(r.pollsPerSecond);
    }
    state.counters[name + "cpu_s_per_min"] = Median(cpu);
    state.counters[name + "ui_wakeups_per_s"] = Median(wake);
    state.counters[name + "polls_per_s"] = Median(polls);
}

template <class Run> void Measure(benchmark::State &state, Run run)
{
    std::vector<Idle> runs;
    for (auto _ : state) {
        const Idle r = run();
        if (r.cpuPerMinute < 0) {
            state.SkipWithError("the run did not connect or could not be measured");
            return;
        }
        runs.push_back(r);
        state.SetIterationTime(SpanSeconds());
    }
    Report(state, "", runs);
}

void BM_IdleProgram(benchmark::State &state)
{
    const bool music = state.range(0) != 0;
    Measure(state, [music] { return RunProgram(ZK_APP_BIN, music); });
}

void BM_IdleBareLoop(benchmark::State &state)
{
    const bool music = state.range(0) != 0;
    Measure(state, [music] { return RunBareLoop(music); });
}

void BM_IdleAgainstBaseline(benchmark::State &state, std::string baseline)
{
    const bool music = state.range(0) != 0;
    std::vector<Idle> before, after;
    for (auto _ : state) {
        const Idle b = RunProgram(baseline.c_str(), music);
        const Idle a = RunProgram(ZK_APP_BIN, music);
        if (a.cpuPerMinute < 0 || b.cpuPerMinute < 0) {
            state.SkipWithError("a run did not connect or could not be measured");
            return;
        }
        before.push_back(b);
        after.push_back(a);
        state.SetIterationTime(2 * SpanSeconds());
    }
    Report(state, "baseline_", before);
    Report(state, "zk470_", after);
    const auto ratio = [&](const std::string &measure) {
        const double base = state.counters["baseline_" + measure];
        state.counters[measure + "_ratio"] = state.counters["zk470_" + measure] / std::max(base, 1e-9);
    };
    ratio("cpu_s_per_min");
    ratio("ui_wakeups_per_s");
}

const bool g_baselineRegistered = [] {
    const char *baseline = std::getenv("ZK_BENCH_BASELINE_BIN");
    if (baseline == nullptr || baseline[0] == '\0')
        return false;
    benchmark::RegisterBenchmark("BM_IdleAgainstBaseline", BM_IdleAgainstBaseline, std::string(baseline))
        ->ArgName("music")
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(Runs());
    return true;
}();

}  // namespace

BENCHMARK(BM_IdleProgram)->ArgName("music")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(Runs());
BENCHMARK(BM_IdleBareLoop)->ArgName("music")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(Runs());

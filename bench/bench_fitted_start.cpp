// The start where the user's scale does not fit the screen against the start where it does: time
// to the first painted window of zk470 on a 1920 x 1080 screen with QT_FONT_DPI=192 (200 %: the
// window of 1204 x 699 needs 2408 x 1398 and is brought down to 148/96) and with QT_FONT_DPI=144
// (150 %, which fits). Each run starts the program afresh with settings that name loopback and a
// port where nothing listens; the program prints the time of its first painted frame
// (platform/qt/StartupProbe.h).
//
//   build/bench/bench_fitted_start
//
// The screen is an Xvfb of the bench's own (/x11, where Xvfb is installed) or the offscreen
// platform's (/offscreen). The two starts run in turn (144, 192, 144, ...), so the ratio 192 / 144
// (min and median of each) compares runs of the same moment; so does the ratio of the processor
// time each start took (median), which a busy machine disturbs least. With ZK_BENCH_OTHER_BINS
// naming other builds of the program as name=path pairs separated by ':' (the code before a
// change), every program runs in the same turns and each gets its own ratios, and its 192 start
// is compared with the first program's:
//
//   ZK_BENCH_OTHER_BINS=old=/path/to/old/build/app/zk470 build/bench/bench_fitted_start
//
// ZK_BENCH_RUNS sets the number of turns (default 9).

#include "BenchStats.h"
#include "ProgramRuns.h"
#include "tests/support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using benchkit::ClosedPort;
using benchkit::MonotonicNs;

struct Program {
    std::string name;
    QString path;
};

std::vector<Program> Programs()
{
    std::vector<Program> programs{{"zk470", QStringLiteral(ZK_APP_BIN)}};
    const QString others = qEnvironmentVariable("ZK_BENCH_OTHER_BINS");
    for (const QString &entry : others.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            programs.push_back({entry.left(eq).toStdString(), entry.mid(eq + 1)});
    }
    return programs;
}

struct Start {
    double ms = -1;     // to the first painted frame
    double cpuMs = -1;  // processor time the program took (user and system), to its end right after
};

// The processor time of the children this process has waited for, in milliseconds.
double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One start; ms -1 when the program failed.
Start Run(const Program &program, const QProcessEnvironment &base, int dpi)
{
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
    env.insert(QStringLiteral("ZK_PROBE_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZK_PROBE_START_NS"), QString::number(MonotonicNs()));
    Start start;
    const double cpuBefore = ChildrenCpuMs();
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program.path, {});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return start;
    start.cpuMs = ChildrenCpuMs() - cpuBefore;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("first-paint-ms "))
            start.ms = line.mid(15).trimmed().toDouble();
    return start;
}

double Min(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

void BM_FittedStart(benchmark::State &state, bool x11)
{
    std::unique_ptr<XvfbServer> server;
    ClosedPort port;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("ZK-470"));
    QFile settings(dir.path() + QStringLiteral("/ZK-470/QX-ZK-470-GV1.00_GB2312.conf"));
    if (port.Port() <= 0 || !settings.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no temporary settings or no closed loopback port");
        return;
    }
    settings.write("[Network]\nAddress=127.0.0.1\nPort=" + QByteArray::number(port.Port()) + "\n");
    settings.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                          "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_FONT_DPI"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    if (x11) {
        server = std::make_unique<XvfbServer>(QStringLiteral("1920x1080"));
        if (server->Display().isEmpty()) {
            state.SkipWithError("no Xvfb");
            return;
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), server->Display());
    } else {
        QFile config(dir.path() + QStringLiteral("/screens.json"));
        if (!config.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no temporary screen configuration");
            return;
        }
        config.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    }

    const std::vector<Program> programs = Programs();
    std::vector<std::vector<double>> fits(programs.size()), brought(programs.size());
    std::vector<std::vector<double>> fitsCpu(programs.size()), broughtCpu(programs.size());
    for (auto _ : state) {
        double total = 0;
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const Start at144 = Run(programs[i], env, 144);
            const Start at192 = Run(programs[i], env, 192);
            if (at144.ms < 0 || at192.ms < 0) {
                state.SkipWithError((programs[i].name + " did not report its first paint").c_str());
                return;
            }
            fits[i].push_back(at144.ms);
            brought[i].push_back(at192.ms);
            fitsCpu[i].push_back(at144.cpuMs);
            broughtCpu[i].push_back(at192.cpuMs);
            total += at144.ms + at192.ms;
        }
        state.SetIterationTime(total / 1000);
    }
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::string &n = programs[i].name;
        // The processor time is what a busy machine disturbs least.
        state.counters[n + "_cpu_192_over_144_median"] =
            benchkit::Median(broughtCpu[i]) / std::max(benchkit::Median(fitsCpu[i]), 1e-9);
        state.counters[n + "_cpu_144_median_ms"] = benchkit::Median(fitsCpu[i]);
        state.counters[n + "_cpu_192_median_ms"] = benchkit::Median(broughtCpu[i]);
        state.counters[n + "_144_min_ms"] = Min(fits[i]);
        state.counters[n + "_192_min_ms"] = Min(brought[i]);
        state.counters[n + "_144_median_ms"] = benchkit::Median(fits[i]);
        state.counters[n + "_192_median_ms"] = benchkit::Median(brought[i]);
        state.counters[n + "_192_over_144_min"] = Min(brought[i]) / std::max(Min(fits[i]), 1e-9);
        state.counters[n + "_192_over_144_median"] =
            benchkit::Median(brought[i]) / std::max(benchkit::Median(fits[i]), 1e-9);
        if (i > 0) {
            state.counters[n + "_192_over_zk470_192_min"] = Min(brought[i]) / std::max(Min(brought[0]), 1e-9);
            state.counters[n + "_192_over_zk470_192_median"] =
                benchkit::Median(brought[i]) / std::max(benchkit::Median(brought[0]), 1e-9);
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_FittedStart, x11, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchkit::Runs(9));
BENCHMARK_CAPTURE(BM_FittedStart, offscreen, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchkit::Runs(9));

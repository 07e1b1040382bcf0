#pragma once
// Figures of repeated runs, and the settings of how long and how often the benches run.

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace benchkit {

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The runs of each case: ZK_BENCH_RUNS, or byDefault where it is unset or below 1.
inline int Runs(int byDefault)
{
    const char *v = std::getenv("ZK_BENCH_RUNS");
    const int n = v ? std::atoi(v) : 0;
    return n >= 1 ? n : byDefault;
}

// The span an idle bench measures, in seconds: ZK_BENCH_IDLE_SECONDS, 30 where it is unset or below 1.
inline double IdleSeconds()
{
    const char *v = std::getenv("ZK_BENCH_IDLE_SECONDS");
    const double s = v ? std::atof(v) : 0;
    return s >= 1 ? s : 30;
}

}  // namespace benchkit

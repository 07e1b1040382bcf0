#pragma once
// Figures of repeated whole-program runs, for the benches that start the program as a process.

#include <algorithm>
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

}  // namespace benchkit

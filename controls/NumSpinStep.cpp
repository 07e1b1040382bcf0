/*
 * Integer stepping rules for the numeric spin, with no state: ArrowTarget gives the raw target,
 * LimitStep bounds it without turning it around, SnapToFreqGrid picks a neighbouring
 * frequency-table entry and DelayStep chooses the delay rule by display type.
 */
#include "controls/NumSpinStep.h"

#include "model/DataDefine.h"
#include "model/DelayMath.h"

#include <algorithm>

namespace numspin {

bool IsGridMode(int mode) { return mode == 4 || mode == 8 || mode == 9; }

int ArrowTarget(int mode, int a, int delta)
{
    if (mode != kModeRatio)
        return a + delta;
    // Ratio steps are 1 up to 10 and 5 above it: 10 up gives 11, 11 up gives 16, 11 down gives 6
    // and 0 down gives -5.
    if (delta >= 1)
        return a <= 10 ? a + 1 : a + 5;
    if (delta < 0)
        return (a >= 1 && a <= 10) ? a - 1 : a - 5;
    return a;
}

int LimitStep(int a, int target, int min, int max)
{
    const int b = std::clamp(target, min, std::max(min, max));
    const auto sign = [](long long d) { return (d > 0) - (d < 0); };
    // With range 0..100 and a = 120, target 121 limits to 100, which points against the step, so
    // 120 is kept; target 119 gives 100.
    if (b != a && sign(static_cast<long long>(b) - a) != sign(static_cast<long long>(target) - a))
        return a;
    return b;
}

std::optional<int> SnapToFreqGrid(int shown, int pos, int min, int max)
{
    if (shown == pos)
        return std::nullopt;
    const int last = 240;
    const int i = NearestFreqIndex(pos);
    int next = 0;
    if (shown < pos) {
        next = static_cast<int>(g_FreqTable241[std::min(i + 1, last)]);
        next = std::min(next, max);
    } else {
        next = i == 0 ? 0 : static_cast<int>(g_FreqTable241[i == 1 ? 1 : i - 1]);
        next = std::max(next, min);
    }
    return next;
}

std::optional<int> DelayStep(int displayType, int a, int pos, int delta)
{
    switch (displayType) {
    case 0:
        return pos;
    case 1:
        return StepDelayCm(a, delta);
    case 2:
        return StepDelayInch(a, delta);
    default:
        return std::nullopt;
    }
}

}  // namespace numspin

/*
 * Turns a client rectangle into the graph's frame layout: the plot rectangle, the x of each grid
 * line, the gain and frequency label positions, the y of horizontal lines, and each marker's text
 * and alignment. GainLabels, FreqLabels and PlotLineY read the plot that ComputeLayout stored, so
 * a new client size needs a new layout first.
 */
#include "model/GraphLayout.h"

#include <algorithm>
#include <iterator>

#include "model/DataDefine.h"

namespace graph {

GraphLayout ComputeLayout(const CRect &client)
{
    GraphLayout l;
    l.client = client;
    l.plot = PlotRectFromClient(client);
    // A window smaller than the insets has no plot; keep its rectangle empty, not inverted.
    l.plot.right = std::max(l.plot.right, l.plot.left);
    l.plot.bottom = std::max(l.plot.bottom, l.plot.top);
    // Grid x is worked out from the plot width only, through FreqToWindowX's fixed kPlotLeft
    // offset.
    for (int k = 0; k < kGridLines; ++k)
        l.gridX[static_cast<std::size_t>(k)] = GridLineX(k, l.plot.Width());
    return l;
}

std::array<FrameLabel, kGainLabels> GainLabels(const GraphLayout &layout)
{
    static constexpr std::string_view texts[kGainLabels] = {"+12", "+9", "+6", "+3", "0dB", "-3", "-6", "-9", "-12"};
    const int H = layout.plot.Height();
    // Nine labels over eight intervals: with H = 240, step is 30 and "0dB" (k = 4) goes at 4 * 30
    // + 3 = 123.
    const int step = H / 8;
    std::array<FrameLabel, kGainLabels> out{};
    // The end labels are pinned rather than stepped: the top one near the client top, the bottom
    // one at H.
    out[0] = {texts[0], 6, layout.client.top + 5};
    for (int k = 1; k <= 7; ++k)
        out[static_cast<std::size_t>(k)] = {texts[k], 6, step * k + 3};
    out[8] = {texts[8], 6, H};
    return out;
}

std::array<FrameLabel, kFreqLabels> FreqLabels(const GraphLayout &layout)
{
    struct Row {
        std::string_view text;
        int freq;
        int shift;
    };
    // Between "20" and "20K", each placed by its frequency.
    static constexpr Row rows[kFreqLabels - 2] = {
        {"30", 30, 8},     {"40", 40, 8},     {"50", 50, 8},     {"70", 70, 8},     {"100", 100, 10},
        {"200", 200, 10},  {"300", 300, 10},  {"500", 500, 10},  {"700", 700, 10},  {"1K", 1000, 8},
        {"2K", 2000, 8},   {"3K", 3000, 8},   {"4K", 4000, 8},   {"5K", 5000, 8},   {"7K", 7000, 8},
        {"10K", 10000, 10}};
    const int W = layout.plot.Width();
    const int y = layout.plot.bottom;
    std::array<FrameLabel, kFreqLabels> out{};
    // "20" sits at a fixed x and is not placed by its frequency.
    out[0] = {"20", 30, y};
    for (std::size_t i = 0; i < std::size(rows); ++i)
        out[i + 1] = {rows[i].text, FreqToWindowX(rows[i].freq, W) - rows[i].shift, y};
    out[kFreqLabels - 1] = {"20K", FreqToWindowX(20000, W) - 15, y};
    return out;
}

int PlotLineY(const GraphLayout &layout, int k, int divisions)
{
    return GainLineY(k, divisions, layout.plot.top, layout.plot.Height());
}

MarkerAlign MarkerTextAlign(const CRect &marker, const CRect &plot, int freq)
{
    // A marker stopped against the plot's right edge gets left-aligned text, whatever its
    // frequency.
    if (marker.right == plot.right)
        return MarkerAlign::Left;
    if (freq <= kFreqMin)
        return MarkerAlign::Right;
    if (freq >= kFreqMax)
        return MarkerAlign::Left;
    return MarkerAlign::Center;
}

std::string_view MarkerText(int index, int type, char (&buf)[4])
{
    if (type == kTypeHighPass)
        return "H";
    if (type == kTypeLowPass)
        return "L";
    // At most three digits plus the terminator fit in buf[4]; index 11 gives n = 12 and the text
    // "12".
    const int n = std::clamp(index + 1, 0, 999);
    int len = 0;
    if (n >= 100)
        buf[len++] = static_cast<char>('0' + n / 100);
    if (n >= 10)
        buf[len++] = static_cast<char>('0' + n / 10 % 10);
    buf[len++] = static_cast<char>('0' + n % 10);
    buf[len] = '\0';
    return {buf, static_cast<std::size_t>(len)};
}

} // namespace graph

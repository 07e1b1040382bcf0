#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

#include "model/GraphGeometry.h"

void PrintTo(const CRect &r, std::ostream *os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const CPoint &p, std::ostream *os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

using namespace graph;

// The plot of these tables: 600 x 240 pixels, 200 px per decade, 10 px per dB.
constexpr int W = 600;
constexpr int H = 240;

TEST(GraphGeometry, PlotRectangleAndGridLines)
{
    EXPECT_EQ(PlotRectFromClient(CRect{0, 0, 700, 300}), (CRect{40, 10, 690, 280}));
    EXPECT_EQ(PlotRectFromClient(CRect{5, 7, 105, 57}), (CRect{45, 17, 95, 37}));

    struct Case { int k; int x; } lines[] = {
        {0, 40},    // 20 Hz at the plot's left edge
        {8, 179},   // 100 Hz: trunc(log10(5) * 200) = 139
        {17, 379},  // 1 kHz
        {26, 579},  // 10 kHz
    };
    for (const auto &c : lines)
        EXPECT_EQ(GridLineX(c.k, W), c.x) << c.k;
    EXPECT_EQ(FreqToWindowX(20000, W), 640);
    EXPECT_EQ(GainToWindowY(12.0, H), 10);
    EXPECT_EQ(GainToWindowY(-12.0, H), 250);
    EXPECT_EQ(GainLineY(1, 8, 10, H), 40);
    EXPECT_EQ(GainLineY(8, 8, 10, H), 250);
    EXPECT_EQ(GainLineY(1, 12, 10, H), 30);
    EXPECT_EQ(GainLineY(3, 0, 10, H), 10);  // no divisions: no place to put a line
}

TEST(GraphGeometry, BandMarkerAndLabel)
{
    struct Case {
        int type; int freq; double gain; bool neutral; int bandIndex; bool gainOnly;
        CRect marker; CRect label;
    } cases[] = {
        // 1000 Hz at 0 dB: x = 339 - 8, y = 120 - 8, then into window coordinates.
        {kTypePeq, 1000, 0.0, true, 10, false, {371, 122, 387, 138}, {291, 147, 467, 163}},
        {kTypePeq, 1000, 0.0, true, 10, true, {371, 122, 387, 138}, {346, 147, 412, 163}},
        // A neutral band sits on 0 dB whatever its gain.
        {kTypePeq, 1000, 6.0, true, 10, false, {371, 122, 387, 138}, {291, 147, 467, 163}},
        {kTypePeq, 1000, 6.0, false, 10, false, {371, 62, 387, 78}, {291, 87, 467, 103}},
        // Low bands may overhang the left edge; from band 9 on they are pushed inside.
        {kTypePeq, 20, 0.0, true, 0, false, {32, 122, 48, 138}, {40, 147, 176, 163}},
        {kTypePeq, 20, 0.0, true, 0, true, {32, 122, 48, 138}, {40, 147, 86, 163}},
        {kTypePeq, 20, 0.0, true, 9, false, {40, 122, 56, 138}, {40, 147, 176, 163}},
        {kTypePeq, 20000, 0.0, true, 30, false, {624, 122, 640, 138}, {480, 147, 640, 163}},
        {kTypePeq, 20000, 0.0, true, 30, true, {624, 122, 640, 138}, {590, 147, 640, 163}},
        // +20 dB stops at the top; -20 dB at the bottom, where the label moves above.
        {kTypePeq, 1000, 20.0, false, 10, false, {371, 10, 387, 26}, {291, 35, 467, 51}},
        {kTypePeq, 1000, -20.0, false, 10, false, {371, 234, 387, 250}, {291, 209, 467, 225}},
        {kTypeLowShelf, 200, 0.0, true, 0, false, {232, 122, 248, 138}, {232, 147, 338, 163}},
        {kTypeHighShelf, 20000, 0.0, true, 8, false, {624, 122, 640, 138}, {524, 147, 640, 163}},
    };
    for (const auto &c : cases) {
        BandMarkerInput in{c.type, c.freq, c.gain, c.neutral, c.bandIndex, c.gainOnly};
        CRect marker, label;
        LayoutBandMarker(in, W, H, marker, label);
        EXPECT_EQ(marker, c.marker) << c.type << " " << c.freq << " Hz " << c.gain << " dB band " << c.bandIndex;
        EXPECT_EQ(label, c.label) << c.type << " " << c.freq << " Hz " << c.gain << " dB gain-only " << c.gainOnly;
    }
    // Crossovers laid out as bands keep the label box they had.
    CRect marker, label{1, 2, 3, 4};
    LayoutBandMarker(BandMarkerInput{kTypeHighPass, 1000, 0.0, true, 31, false}, W, H, marker, label);
    EXPECT_EQ(label, (CRect{1, 2, 3, 4}));
}

TEST(GraphGeometry, ASelectedLabelCoversNoOtherMarker)
{
    // A 60 x 14 plate 25 px below a marker at (300, 100); the plot is 0..640 x 0..260.
    const CRect plot{0, 0, 640, 260}, marker{292, 92, 308, 108};
    const CRect plate{270, 118, 330, 132};
    const CRect above{270, 68, 330, 82}, right{311, 93, 371, 107}, left{229, 93, 289, 107};
    struct Case { const char *what; std::vector<CRect> others; CRect placed; } cases[] = {
        {"nothing in the way: below", {{100, 100, 116, 116}}, plate},
        {"a neighbour below: above", {{310, 120, 326, 136}}, above},
        {"neighbours below and above: right", {{310, 120, 326, 136}, {280, 70, 296, 86}}, right},
        {"below, above and right taken: left",
         {{310, 120, 326, 136}, {280, 70, 296, 86}, {330, 95, 346, 111}}, left},
        {"everywhere taken: the usual place",
         {{310, 120, 326, 136}, {280, 70, 296, 86}, {330, 95, 346, 111}, {240, 95, 256, 111}}, plate},
        {"the marker itself is no obstacle", {marker}, plate},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaceLabelClearOfMarkers(plate, marker, c.others, plot), c.placed) << c.what;

    // Near the plot's bottom the plate below would leave the plot: it goes above.
    const CRect low{292, 236, 308, 252}, lowPlate{270, 262, 330, 276};
    EXPECT_EQ(PlaceLabelClearOfMarkers(lowPlate, low, {}, plot), (CRect{270, 212, 330, 226}));
}

TEST(GraphGeometry, CrossoverMarkerAndLabel)
{
    struct Case { int type; int freq; CRect marker; CRect label; } cases[] = {
        {kTypeHighPass, 1000, {371, 200, 387, 216}, {371, 185, 437, 241}},  // on the -7 dB line
        {kTypeLowPass, 1000, {371, 200, 387, 216}, {371, 185, 437, 236}},
        {kTypeLowPass, 20000, {632, 200, 648, 216}, {574, 185, 640, 236}},  // past the edge by 8
        {kTypeHighPass, 20, {32, 200, 48, 216}, {32, 185, 98, 241}},
    };
    for (const auto &c : cases) {
        CRect marker, label;
        LayoutCrossoverMarker(c.type, c.freq, W, H, marker, label);
        EXPECT_EQ(marker, c.marker) << c.type << " " << c.freq;
        EXPECT_EQ(label, c.label) << c.type << " " << c.freq;
    }
}

TEST(GraphGeometry, BandwidthHandles)
{
    struct Case { CRect marker; int freq; double gain; double bw; CRect left; CRect right; } cases[] = {
        // 1000 Hz, 0.57 octave: edges 820 and 1218 Hz, 10 px outside, on the row 10 px below.
        {{371, 122, 387, 138}, 1000, 0.0, 0.57, {348, 136, 356, 144}, {402, 136, 410, 144}},
        // Below 0 dB the row is 10 px above the centre.
        {{371, 182, 387, 198}, 1000, -6.0, 0.57, {348, 176, 356, 184}, {402, 176, 410, 184}},
        // Two octaves around 400 Hz: 200 and 800 Hz.
        {{292, 122, 308, 138}, 400, 3.0, 2.0, {226, 136, 234, 144}, {366, 136, 374, 144}},
    };
    for (const auto &c : cases) {
        CRect left, right;
        LayoutHandles(c.marker, c.freq, c.gain, c.bw, W, left, right);
        EXPECT_EQ(left, c.left) << c.freq << " " << c.bw;
        EXPECT_EQ(right, c.right) << c.freq << " " << c.bw;
    }
}

TEST(GraphGeometry, ResponsePolygonClosesAlongTheZeroLine)
{
    CPoint poly[kPolyPoints];
    PolygonFrame(W, H, poly);
    double response[kFreqPoints] = {};
    response[kFreqIndex1k] = 6.0;
    response[0] = -30.0;  // below the plot: the polygon follows it outside
    PolygonY(response, H, poly);
    EXPECT_EQ(poly[0], (CPoint{40, 130}));
    EXPECT_EQ(poly[kPolyPoints - 1], (CPoint{640, 130}));
    EXPECT_EQ(poly[1 + kFreqIndex1k], (CPoint{379, 70}));
    EXPECT_EQ(poly[1], (CPoint{39, 430}));  // 19.7 Hz lies left of the 20 Hz edge
    EXPECT_EQ(poly[2].y, 130);

    // Another width, then the first again: each frame has its own width's columns.
    CPoint wide[kPolyPoints], again[kPolyPoints];
    PolygonFrame(2 * W, H, wide);
    PolygonFrame(W, H, again);
    for (int i = 0; i < kFreqPoints; ++i) {
        EXPECT_EQ(wide[i + 1].x, FreqToWindowX(g_FreqTable241[i], 2 * W)) << i;
        EXPECT_EQ(again[i + 1].x, poly[i + 1].x) << i;
    }
    EXPECT_EQ(wide[kPolyPoints - 1].x, 2 * W + kPlotLeft);
}

TEST(GraphGeometry, HitTests)
{
    const ElementGeometry g{{371, 122, 387, 138}, {291, 147, 467, 163}, {348, 136, 356, 144}, {402, 136, 410, 144}};
    struct Case { CPoint p; bool handles; HitPart hit; } cases[] = {
        {{371, 122}, true, HitPart::Marker},
        {{386, 137}, false, HitPart::Marker},
        {{387, 130}, true, HitPart::None},  // right and bottom edges are outside
        {{379, 138}, true, HitPart::None},
        {{350, 140}, true, HitPart::LeftHandle},
        {{350, 140}, false, HitPart::None},  // GEQ bands and crossovers have no handles
        {{409, 143}, true, HitPart::RightHandle},
        {{300, 150}, true, HitPart::None},   // the label is not a target
    };
    for (const auto &c : cases)
        EXPECT_EQ(HitTest(g, c.p, c.handles), c.hit) << c.p.x << "," << c.p.y;

    const std::vector<CRect> markers = {{0, 0, 16, 16}, {8, 0, 24, 16}, {100, 100, 116, 116}};
    EXPECT_EQ(FirstMarkerAt(markers, CPoint{10, 5}), 0);  // overlap: the lower index wins
    EXPECT_EQ(FirstMarkerAt(markers, CPoint{20, 5}), 1);
    EXPECT_EQ(FirstMarkerAt(markers, CPoint{115, 115}), 2);
    EXPECT_EQ(FirstMarkerAt(markers, CPoint{50, 50}), -1);
    EXPECT_EQ(FirstMarkerAt({}, CPoint{0, 0}), -1);
}

// A pixel of the plot stands for a frequency drawn on it, so that converting back lands where the
// pointer is. Truncating the pixel's lower bound lands a pixel to the left (at 509 of a 900-pixel
// plot, where 1000 Hz is drawn, it gives 994 Hz, drawn at 508). The lowest pixels of a wide plot
// hold less than a hertz each; there the nearest whole hertz is taken.
TEST(GraphGeometry, APixelStandsForAFrequencyDrawnOnIt)
{
    struct Case { int x; int w; int freq; } cases[] = {
        {509, 900, 995}, {339, 600, 991}, {400, 600, 2000}, {0, 900, 20}, {-7, 900, 20},
        {3, 900, 20},     // 20 Hz is drawn at 0, 21 Hz at 6: the nearer, 20
        {4, 900, 21},
        {900, 900, 20000}, {930, 900, 20000}, {100, 0, 20}, {100, 2, 20},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PixelToFreq(c.x, c.w), c.freq) << c.x << " of " << c.w;

    for (int w : {600, 750, 900, 964, 2700}) {
        // Where each whole frequency is drawn; the lowest one on each pixel.
        const int top = FreqToSliderPos(kFreqMax, w);
        std::vector<int> lowest(std::size_t(top) + 1, 0);
        for (int f = kFreqMax; f >= kFreqMin; --f)
            lowest[std::size_t(FreqToSliderPos(f, w))] = f;
        int last = kFreqMin;
        for (int x = 0; x <= top; ++x) {
            const int f = PixelToFreq(x, w);
            ASSERT_GE(f, last) << "never lower one pixel further right: " << w << " x " << x;
            last = f;
            if (lowest[std::size_t(x)]) {
                ASSERT_EQ(f, lowest[std::size_t(x)]) << w << " x " << x;
                continue;
            }
            int left = x, right = x;
            while (!lowest[std::size_t(left)])
                --left;
            while (!lowest[std::size_t(right)])
                ++right;
            ASSERT_EQ(FreqToSliderPos(f, w), x - left <= right - x ? left : right) << w << " x " << x;
        }
    }
}

TEST(GraphGeometry, BandDragTargets)
{
    EXPECT_EQ(GrabOffset(CRect{371, 122, 387, 138}, CPoint{382, 128}), (CPoint{3, -2}));
    const MarkerGrip none;  // no press: both axes follow the pointer
    // The marker of a band at 1000 Hz, +3.5 dB spans x 371..387 and y 87..103; pressed 3 px right
    // of and 2 px above its centre (379, 95).
    const MarkerGrip press = GripMarker(CRect{371, 87, 387, 103}, CPoint{382, 93}, 1000, 235);
    EXPECT_EQ(press.offset, (CPoint{3, -2}));

    struct Case {
        CPoint p; MarkerGrip grip; int w; int h; bool gainOnly;
        int toFreq; double toGain; bool keepGain; bool top;
    } cases[] = {
        // Without a press: the pixel of the marker's centre holds 991 Hz (1000 Hz is drawn
        // there too), and 3.5 dB reads 4.
        {{379, 95}, none, W, H, false, 991, 4.0, false, false},
        {{440, 70}, none, W, H, false, 2000, 6.0, false, false},
        {{379, 14}, none, W, H, false, 991, 12.0, false, false},  // 11.6 rounds to 12
        // Outside the plot the pointer is clamped to it; the top edge always counts as a change.
        {{0, 0}, none, W, H, false, 20, 12.0, false, true},
        {{1000, 1000}, none, W, H, false, 20000, -12.0, false, false},
        // Within 3 px of the press an axis keeps the value of the press.
        {{382, 93}, press, W, H, false, 1000, 3.5, true, false},
        {{385, 90}, press, W, H, false, 1000, 3.5, true, false},
        {{379, 96}, press, W, H, false, 1000, 3.5, true, false},
        {{381, 43}, press, W, H, false, 1000, 9.0, false, false},   // up, a pixel aside
        {{443, 95}, press, W, H, false, 2000, 3.5, true, false},    // sideways, two pixels low
        // One pixel past the zone the axis follows the pointer, the pointer's way.
        {{386, 93}, press, W, H, false, 1038, 3.5, true, false},
        {{378, 93}, press, W, H, false, 947, 3.5, true, false},
        {{382, 89}, press, W, H, false, 1000, 4.0, false, false},
        {{382, 97}, press, W, H, false, 1000, 3.0, false, false},
        {{382, -50}, press, W, H, false, 1000, 12.0, false, true},
        // Gain only: the frequency stays.
        {{600, 70}, none, W, H, true, 1234, 6.0, false, false},
        {{600, 93}, press, W, H, true, 1234, 3.5, true, false},
        // No plot yet: the lowest frequency and 0 dB, without a fault.
        {{100, 100}, none, 0, 0, false, 20, 0.0, false, true},
    };
    for (const auto &c : cases) {
        const int freq = c.gainOnly ? 1234 : 1000;
        const BandDragTarget t = BandDrag(c.p, c.grip, c.w, c.h, freq, c.gainOnly);
        EXPECT_EQ(t.freq, c.toFreq) << c.p.x << "," << c.p.y;
        EXPECT_DOUBLE_EQ(t.gain, c.toGain) << c.p.x << "," << c.p.y;
        EXPECT_EQ(t.keepGain, c.keepGain) << c.p.x << "," << c.p.y;
        EXPECT_EQ(t.onTopEdge, c.top) << c.p.x << "," << c.p.y;
    }

    struct Shelf { int type; int freq; int limited; } shelves[] = {
        {kTypeLowShelf, 5000, 2000}, {kTypeLowShelf, 1500, 1500}, {kTypeLowShelf, 2000, 2000},
        {kTypeHighShelf, 500, 2000}, {kTypeHighShelf, 8000, 8000}, {kTypePeq, 5000, 5000},
    };
    for (const auto &c : shelves)
        EXPECT_EQ(ShelfDragLimit(c.type, c.freq), c.limited) << c.type << " " << c.freq;
    // Dragged across 2000 Hz a shelf stops there; one held on the wrong side (from the device)
    // goes there when the pointer moves toward it, and stays while it moves away.
    const MarkerGrip shelf = GripMarker(CRect{371, 87, 387, 103}, CPoint{379, 95}, 1000, 235);
    EXPECT_EQ(BandDrag(CPoint{520, 95}, shelf, W, H, 1000, false, kTypeLowShelf).freq, 2000);
    const MarkerGrip wrongSide = GripMarker(CRect{467, 87, 483, 103}, CPoint{475, 95}, 3000, 235);
    EXPECT_EQ(BandDrag(CPoint{490, 95}, wrongSide, W, H, 3000, false, kTypeLowShelf).freq, 3000);
    EXPECT_EQ(BandDrag(CPoint{460, 95}, wrongSide, W, H, 3000, false, kTypeLowShelf).freq, 2000);
    // A shelf on the other side that the pointer moves up or down, a pixel or two aside, stays
    // where it is: a low shelf at 25 kHz (drawn at the right edge), a high shelf at 10 Hz.
    const MarkerGrip at25k = GripMarker(CRect{624, 87, 640, 103}, CPoint{632, 95}, 25000, 235);
    const MarkerGrip at10 = GripMarker(CRect{40, 87, 56, 103}, CPoint{48, 95}, 10, 235);
    EXPECT_EQ(BandDrag(CPoint{634, 45}, at25k, W, H, 25000, false, kTypeLowShelf).freq, 25000);
    EXPECT_EQ(BandDrag(CPoint{46, 145}, at10, W, H, 10, false, kTypeHighShelf).freq, 10);
    EXPECT_EQ(BandDrag(CPoint{80, 45}, at10, W, H, 10, true, kTypeHighShelf).freq, 10);  // gain only
    EXPECT_EQ(BandDrag(CPoint{60, 45}, at10, W, H, 10, false, kTypeHighShelf).freq, 2000);
}

// A marker drawn at a plot edge (clamped there) stands for a value at or beyond that edge: +12 dB
// is drawn 8 px below the top, -12 dB and -20 dB 8 px above the bottom, 20000 Hz and 25 kHz 8 px
// left of the right edge, 20 Hz (from band 9 on) and 10 Hz 8 px right of the left one. A move
// toward the edge keeps the value; one away from it takes the value under the pointer.
TEST(GraphGeometry, AMoveTowardAnEdgeNeverTakesAValueTheOtherWay)
{
    struct Case {
        const char *what; int freq; int code; int band;
        CPoint move; int toFreq; int toCode;
    } cases[] = {
        {"-20 dB, down 1", 1000, 0, 10, {0, 1}, 1000, 0},
        {"-20 dB, down 5", 1000, 0, 10, {0, 5}, 1000, 0},
        {"-20 dB, down past the plot", 1000, 0, 10, {0, 40}, 1000, 0},
        {"-20 dB, up 5", 1000, 0, 10, {0, -5}, 1000, 90},  // the pointer reads -11 dB there
        {"-12 dB, down 5", 1000, 80, 10, {0, 5}, 1000, 80},
        {"-12 dB, up 5", 1000, 80, 10, {0, -5}, 1000, 90},
        {"+12 dB, up 5", 1000, 320, 10, {0, -5}, 1000, 320},
        {"+12 dB, up past the plot", 1000, 320, 10, {0, -40}, 1000, 320},
        {"+12 dB, down 5", 1000, 320, 10, {0, 5}, 1000, 310},
        {"20000 Hz, right 2", 20000, 235, 10, {2, 0}, 20000, 235},
        {"20000 Hz, right 5", 20000, 235, 10, {5, 0}, 20000, 235},
        {"20000 Hz, right past the plot", 20000, 235, 10, {40, 0}, 20000, 235},
        {"20000 Hz, left 5", 20000, 235, 10, {-5, 0}, 17220, 235},
        {"25 kHz, right 5", 25000, 235, 10, {5, 0}, 25000, 235},
        {"25 kHz, left 5", 25000, 235, 10, {-5, 0}, 17220, 235},
        {"20 Hz, left 5", 20, 235, 10, {-5, 0}, 20, 235},
        {"20 Hz, right 5", 20, 235, 10, {5, 0}, 23, 235},
        {"10 Hz, left 5", 10, 235, 10, {-5, 0}, 10, 235},
        {"10 Hz of band 0, right 5", 10, 235, 0, {5, 0}, 21, 235},
        // Gain words beyond the model's +-20 dB, and the other axis of an edge moved by a hand.
        {"-30 dB, down 5", 1000, -100, 10, {0, 5}, 1000, -100},
        {"-30 dB, down 2, a pixel aside", 1000, -100, 10, {1, 2}, 1000, -100},
        {"-30 dB, up 5", 1000, -100, 10, {0, -5}, 1000, 90},
        {"+30 dB, up 5", 1000, 500, 10, {0, -5}, 1000, 500},
        {"+30 dB, down 5", 1000, 500, 10, {0, 5}, 1000, 310},
        {"-30 dB, right 30, two pixels low", 1000, -100, 10, {30, 2}, 1400, -100},
        {"25 kHz, up 30, two pixels right", 25000, 235, 10, {2, -30}, 25000, 270},
        {"10 Hz, down 30, two pixels left", 10, 235, 10, {-2, 30}, 10, 210},
    };
    for (const auto &c : cases) {
        BandMarkerInput in;
        in.freq = c.freq;
        in.gain = (c.code - 200) / 10.0;
        in.neutral = false;
        in.bandIndex = c.band;
        CRect marker, label;
        LayoutBandMarker(in, W, H, marker, label);
        const CPoint at{(marker.left + marker.right) / 2, (marker.top + marker.bottom) / 2};
        const MarkerGrip grip = GripMarker(marker, at, c.freq, c.code);
        const BandDragTarget t = BandDrag(CPoint{at.x + c.move.x, at.y + c.move.y}, grip, W, H, c.freq, false);
        EXPECT_EQ(t.freq, c.toFreq) << c.what;
        EXPECT_EQ(GainDbToCode(t.gain), c.toCode) << c.what;
    }
}

TEST(GraphGeometry, HandleDragBandwidth)
{
    EXPECT_DOUBLE_EQ(GripHandle(BandHandle::Right, 440, 1000, 2.0, W).offset, 0.0);  // 2000 Hz lies at x 440
    EXPECT_NEAR(GripHandle(BandHandle::Left, 245, 400, 2.0, W).offset, 5.0, 1e-9);  // 200 Hz at x 240
    EXPECT_DOUBLE_EQ(GripHandle(BandHandle::None, 245, 400, 2.0, W).offset, 0.0);

    // A grip pressed far away (x -100), with the offset of each case and the bandwidth a handle
    // reads there: the right handle crossed over (the narrowest), the left one the widest.
    const auto grip = [](BandHandle side, double offset) {
        return HandleGrip{side, -100, offset, side == BandHandle::Right ? 0.05 : 3.0};
    };
    const HandleGrip atOne{BandHandle::Right, -100, 0.0, 1.0};
    struct Case { BandHandle side; int x; HandleGrip grip; int freq; int w; double bw; } cases[] = {
        {BandHandle::Right, 440, grip(BandHandle::Right, 0.0), 1000, W, 2.0},        // one octave above: 2 octaves wide
        {BandHandle::Left, 240, grip(BandHandle::Left, 0.0), 400, W, 2.0},           // one octave below
        {BandHandle::Right, 440, grip(BandHandle::Right, 0.5), 1000, W, 1.9833904},  // the grab offset is kept
        {BandHandle::Right, 700, grip(BandHandle::Right, 0.0), 1000, W, 3.0},        // past 3 octaves
        {BandHandle::Left, 3, grip(BandHandle::Left, 3.0), 20, W, 1.3287712},        // 12.6 Hz: left of the plot, not clamped
        {BandHandle::Left, 380, grip(BandHandle::Left, 0.0), 1000, W, 0.05},         // onto the band: the narrowest
        {BandHandle::Right, 100, grip(BandHandle::Right, 0.0), 1000, W, 0.05},       // crossed over to the other side
        {BandHandle::None, 440, grip(BandHandle::Right, 0.0), 1000, W, -1.0},        // no handle: nothing to change
        {BandHandle::Right, 440, grip(BandHandle::Right, 0.0), 1000, 2, -1.0},       // no plot yet
        // Within 3 px of the press the bandwidth of the press, not one read back from the pixel.
        {BandHandle::Right, -100, atOne, 1000, W, 1.0},
        {BandHandle::Right, -97, atOne, 1000, W, 1.0},
        {BandHandle::Right, -103, atOne, 1000, W, 1.0},
        {BandHandle::Left, -100, atOne, 1000, W, 3.0},                               // the other handle's press
    };
    for (const auto &c : cases)
        EXPECT_NEAR(HandleDragBandwidth(c.side, c.x, c.grip, c.freq, c.w), c.bw, 1e-6)
            << static_cast<int>(c.side) << " " << c.x << " " << c.freq;
}

// A bandwidth beyond 0.05..3.00 octaves (a device's index beyond the Q table) is drawn at the
// limit; its handle keeps it while the pointer moves further out (or further in, below the
// narrowest) and takes the pointer's once that passes it.
TEST(GraphGeometry, AHandleKeepsABandwidthBeyondTheLimitsUntilThePointerPassesIt)
{
    // Handles are drawn around the curve: a frequency and a bandwidth at their ranges' ends.
    const CRect marker{371, 62, 387, 78};
    const auto handles = [&](int freq, double bw) {
        CRect left, right;
        LayoutHandles(marker, freq, 6.0, bw, W, left, right);
        return std::pair{left, right};
    };
    EXPECT_EQ(handles(1000, 4.05), handles(1000, 3.0));
    EXPECT_EQ(handles(1000, -0.15), handles(1000, 0.05));
    EXPECT_EQ(handles(10, 0.57), handles(20, 0.57));
    EXPECT_EQ(handles(25000, 0.57), handles(20000, 0.57));

    // Five pixels are 0.025 decade: the band 0.166 octave wider or narrower.
    struct Case { const char *what; double bw; BandHandle side; int dx; double to; } cases[] = {
        {"4.05, right handle out", 4.05, BandHandle::Right, 5, 4.05},
        {"4.05, right handle far out", 4.05, BandHandle::Right, 60, 4.05},
        {"4.05, right handle in", 4.05, BandHandle::Right, -5, 2.8339036},
        {"4.05, left handle out", 4.05, BandHandle::Left, -5, 4.05},
        {"4.05, left handle in", 4.05, BandHandle::Left, 5, 2.8339036},
        {"-0.15, right handle in", -0.15, BandHandle::Right, -5, -0.15},
        {"-0.15, right handle out", -0.15, BandHandle::Right, 5, 0.2160964},
        {"-0.15, left handle in", -0.15, BandHandle::Left, 5, -0.15},
        {"-0.15, left handle out", -0.15, BandHandle::Left, -5, 0.2160964},
        {"3.00, right handle out", 3.0, BandHandle::Right, 5, 3.0},
        {"3.00, right handle in", 3.0, BandHandle::Right, -5, 2.8339036},
    };
    for (const auto &c : cases) {
        const auto [left, right] = handles(1000, c.bw);
        const CRect &h = c.side == BandHandle::Left ? left : right;
        const int x = (h.left + h.right) / 2;
        const HandleGrip grip = GripHandle(c.side, x, 1000, c.bw, W);
        EXPECT_NEAR(HandleDragBandwidth(c.side, x + c.dx, grip, 1000, W), c.to, 1e-6) << c.what;
    }
    // A band beyond 20..20000 Hz is measured around the frequency it is drawn at.
    const auto [left, right] = handles(25000, 1.0);
    const int x = (left.left + left.right) / 2;
    EXPECT_NEAR(HandleDragBandwidth(BandHandle::Left, x - 5, GripHandle(BandHandle::Left, x, 25000, 1.0, W), 25000, W),
                1.1660964, 1e-6);
}

TEST(GraphGeometry, CrossoverDragLimits)
{
    const int at12k = FreqToWindowX(12000, W);
    const int at200 = FreqToWindowX(200, W);
    struct Case { int type; int mode; int x; int freq; int other; int changed; int to; } cases[] = {
        // The high-pass stops at the low-pass, also at the right edge and beyond.
        {kTypeHighPass, 12, at12k, 100, 8000, 1, 8000},
        {kTypeHighPass, 12, 640, 100, 8000, 1, 8000},
        {kTypeHighPass, 12, 700, 100, 8000, 1, 8000},
        {kTypeHighPass, 12, at200, 100, 8000, 1, 200},
        {kTypeHighPass, 12, at200, 200, 8000, 0, 0},  // where it already is: no change
        // A tweeter's high-pass (mode 11) may jump to 20000 Hz at the right edge only.
        {kTypeHighPass, 11, 640, 100, 8000, 1, 20000},
        {kTypeHighPass, 11, at12k, 100, 8000, 1, 8000},
        // Left of the plot a high-pass switches off at 20 Hz, even when it is there already;
        // in modes 10 and 11 it only goes to the lowest frequency.
        {kTypeHighPass, 12, 35, 100, 8000, 1, 20},
        {kTypeHighPass, 0, 40, 20, 8000, 1, 20},
        {kTypeHighPass, 10, 10, 100, 8000, 1, 20},
        {kTypeHighPass, 10, 10, 20, 8000, 0, 0},
        // The low-pass stops at the high-pass and reaches 20000 Hz at the right edge.
        {kTypeLowPass, 12, at200, 5000, 400, 1, 400},
        {kTypeLowPass, 12, 660, 400, 400, 1, 20000},
        {kTypeLowPass, 12, 0, 5000, 20, 1, 20},
        {kTypeLowPass, 12, 640, 20000, 400, 0, 0},
        // Bands are not crossovers.
        {kTypePeq, 12, at200, 1000, 400, 0, 0},
    };
    for (const auto &c : cases) {
        const CrossoverDragTarget t = CrossoverDrag(c.type, c.mode, CPoint{c.x, 100}, MarkerGrip{}, W, c.freq, c.other);
        EXPECT_EQ(t.changed, c.changed) << c.type << " mode " << c.mode << " x " << c.x << " from " << c.freq;
        EXPECT_EQ(t.freq, c.to) << c.type << " mode " << c.mode << " x " << c.x << " from " << c.freq;
    }
    // The grab offset moves the pointer's meaning: grabbed 4 px right of the centre.
    EXPECT_EQ(CrossoverDrag(kTypeHighPass, 12, CPoint{at200 + 4, 0}, MarkerGrip{{}, {4, 0}}, W, 100, 8000).freq, 200);

    // Within 3 px of the press the frequency of the press, under the same limits. A high-pass at
    // 80 Hz has its marker centre at x 160, which reads 79 Hz.
    const MarkerGrip at80 = GripMarker(CRect{152, 100, 168, 116}, CPoint{160, 108}, 80);
    const MarkerGrip at20 = GripMarker(CRect{32, 100, 48, 116}, CPoint{40, 108}, 20);
    struct Press { int type; int mode; int x; MarkerGrip grip; int freq; int other; int changed; int to; } presses[] = {
        {kTypeHighPass, 12, 160, at80, 80, 8000, 0, 0},     // pressed and moved up or down only
        {kTypeHighPass, 12, 163, at80, 80, 8000, 0, 0},     // a hand's wobble
        {kTypeHighPass, 12, 157, at80, 80, 8000, 0, 0},
        {kTypeHighPass, 12, 162, at80, 126, 8000, 1, 80},   // brought back near the press
        {kTypeHighPass, 12, 164, at80, 80, 8000, 1, 84},    // past the zone: the pointer's
        {kTypeHighPass, 12, 156, at80, 80, 8000, 1, 76},
        {kTypeHighPass, 12, 160, at80, 126, 60, 1, 60},     // the low-pass still bounds it
        {kTypeLowPass, 12, 160, at80, 126, 20, 1, 80},
        // A high-pass at 20 Hz pressed on the plot's left edge stays where it is, and left of the
        // plot it is switched off as it is.
        {kTypeHighPass, 12, 40, at20, 20, 8000, 0, 0},
        {kTypeHighPass, 12, 38, at20, 20, 8000, 0, 0},
        {kTypeHighPass, 12, 35, at20, 20, 8000, 1, 20},
    };
    for (const auto &c : presses) {
        const CrossoverDragTarget t = CrossoverDrag(c.type, c.mode, CPoint{c.x, 40}, c.grip, W, c.freq, c.other);
        EXPECT_EQ(t.changed, c.changed) << c.type << " x " << c.x << " from " << c.freq;
        EXPECT_EQ(t.freq, c.to) << c.type << " x " << c.x << " from " << c.freq;
    }
}

// Crossovers at both ends of the plot, and beyond them (a device's 10 Hz or 25 kHz, drawn at the
// edge): a move toward or past the edge never takes them the other way, and neither does the
// partner's limit for a pair the device holds crossed.
TEST(GraphGeometry, ACrossoverMovedTowardAnEdgeNeverGoesTheOtherWay)
{
    struct Case {
        const char *what; int type; int mode; int freq; int other; int dx; int changed; int to;
    } cases[] = {
        {"high-pass at 10 Hz, left", kTypeHighPass, 12, 10, 8000, -5, 0, 0},
        {"high-pass at 10 Hz, left in mode 10", kTypeHighPass, 10, 10, 8000, -5, 0, 0},
        {"high-pass at 10 Hz, right", kTypeHighPass, 12, 10, 8000, 5, 1, 21},
        {"low-pass at 20 Hz, left", kTypeLowPass, 12, 20, 20, -5, 0, 0},
        {"low-pass at 20000 Hz, right", kTypeLowPass, 12, 20000, 400, 5, 0, 0},
        {"low-pass at 25 kHz, right", kTypeLowPass, 12, 25000, 400, 5, 0, 0},
        {"low-pass at 25 kHz, left", kTypeLowPass, 12, 25000, 400, -5, 1, 18882},
        {"high-pass at 25 kHz, right", kTypeHighPass, 12, 25000, 20000, 5, 0, 0},
        {"high-pass at 25 kHz, left", kTypeHighPass, 12, 25000, 20000, -5, 1, 18882},
        {"tweeter's high-pass at 20000 Hz, right", kTypeHighPass, 11, 20000, 8000, 5, 0, 0},
        {"high-pass above its low-pass, right", kTypeHighPass, 12, 5000, 1000, 5, 0, 0},
        {"high-pass above its low-pass, left", kTypeHighPass, 12, 5000, 1000, -5, 1, 1000},
        {"low-pass below its high-pass, left", kTypeLowPass, 12, 1000, 5000, -5, 0, 0},
        {"low-pass below its high-pass, right", kTypeLowPass, 12, 1000, 5000, 5, 1, 5000},
    };
    for (const auto &c : cases) {
        CRect marker, label;
        LayoutCrossoverMarker(c.type, c.freq, W, H, marker, label);
        const CPoint at{(marker.left + marker.right) / 2, (marker.top + marker.bottom) / 2};
        const MarkerGrip grip = GripMarker(marker, at, c.freq);
        const CrossoverDragTarget t = CrossoverDrag(c.type, c.mode, CPoint{at.x + c.dx, at.y}, grip, W, c.freq, c.other);
        EXPECT_EQ(t.changed, c.changed) << c.what;
        EXPECT_EQ(t.freq, c.to) << c.what;
    }
}

} // namespace

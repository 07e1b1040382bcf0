#pragma once
// Geometry of the frequency-response graph, in graph-window pixels: where the plot lies in the
// window, how frequency and gain map onto it, where an equaliser element's marker, label box,
// bandwidth handles and response polygon sit, what a pointer hits, and what a pointer position
// means while a marker or a handle is dragged. Pure functions without state; the element keeps
// its parameters and the graph widget keeps its hover and drag state.
//
// The plot is W pixels wide and H pixels high and starts at (kPlotLeft, kPlotTop) in the window.
// Plot x grows with log frequency (FreqToSliderPos, 20 Hz at 0, three decades over the width),
// plot y grows downward with falling gain (GainToIndex, +12 dB at 0, -12 dB at H).

#include "model/DataDefine.h"
#include "platform/WinCompat.h"

#include <span>

namespace graph {

// ---- Plot rectangle -----------------------------------------------------------------------------

// The plot is the client rectangle inset by 40 on the left, 10 at the top, 10 on the right and 20
// at the bottom. Window coordinates are plot coordinates plus (kPlotLeft, kPlotTop).
inline constexpr int kPlotLeft = 40;
inline constexpr int kPlotTop = 10;
inline constexpr int kPlotInsetRight = 10;
inline constexpr int kPlotInsetBottom = 20;

constexpr CRect PlotRectFromClient(const CRect &client)
{
    return CRect{client.left + kPlotLeft, client.top + kPlotTop, client.right - kPlotInsetRight,
                 client.bottom - kPlotInsetBottom};
}

// Window x of a frequency on a plot W wide, and window y of a gain on a plot H high.
int FreqToWindowX(double freq, int W);
int GainToWindowY(double dB, int H);

// The frame's vertical grid lines: 20, 30 .. 100 Hz, 200 .. 1000 Hz, 2000 .. 10000 Hz.
inline constexpr int kGridLines = 27;
inline constexpr int kGridFreqs[kGridLines] = {20,   30,   40,   50,   60,   70,   80,   90,   100,
                                               200,  300,  400,  500,  600,  700,  800,  900,  1000,
                                               2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
// Window x of grid line k (kGridFreqs[k]).
int GridLineX(int k, int W);
// Window y of horizontal line k of `divisions` over a plot whose top is plotTop.
int GainLineY(int k, int divisions, int plotTop, int H);

// ---- Element layout -----------------------------------------------------------------------------

// Element types, as the equaliser elements number them.
inline constexpr int kTypePeq = 0;
inline constexpr int kTypeLowShelf = 1;
inline constexpr int kTypeHighShelf = 2;
inline constexpr int kTypeHighPass = 3;
inline constexpr int kTypeLowPass = 4;

inline constexpr int kMarkerSize = 16;
inline constexpr int kHandleSize = 8;
// The crossover markers sit on this gain line whatever their gain.
inline constexpr double kCrossoverMarkerGain = -7.0;
// Bands below this index may overhang the plot's left edge by half a marker.
inline constexpr int kFirstInsideBand = 9;

// Where an element is drawn: its marker, the box its value label is drawn in, and, for a band,
// its two bandwidth handles.
struct ElementGeometry {
    CRect marker;
    CRect label;
    CRect leftHandle;
    CRect rightHandle;
    bool operator==(const ElementGeometry &) const = default;
};

// What the marker layout of a band or shelf needs of it.
struct BandMarkerInput {
    int type = kTypePeq;
    int freq = 1000;
    double gain = 0.0;       // dB; the marker of a neutral band sits on 0 dB
    bool neutral = true;     // bypassed or flat
    int bandIndex = 0;
    bool gainOnlyLabel = false;
};

// Marker and label box of a band or shelf. The label box is set for PEQ and shelves only;
// other types keep the one they had (label is returned unchanged).
void LayoutBandMarker(const BandMarkerInput &in, int W, int H, CRect &marker, CRect &label);
// Where the value label of a selected marker is drawn: plate is the label's text plate at its
// usual place (below the marker); the first of below, above, right and left of the marker that
// stays inside the plot and covers none of the other markers is taken, else the usual place.
// others may hold the marker itself; it is skipped.
CRect PlaceLabelClearOfMarkers(const CRect &plate, const CRect &marker, std::span<const CRect> others,
                               const CRect &plot);
// Marker and label box of a crossover, on the -7 dB line; it may pass the plot's right edge by
// half a marker. The label box is set for high-pass and low-pass elements only.
void LayoutCrossoverMarker(int type, int freq, int W, int H, CRect &marker, CRect &label);
// The bandwidth handles of a band: 10 px below the marker centre (above it for a negative gain),
// 10 px outside the band edges freq * 2^(+-bandwidth / 2). They are drawn around the curve: a
// frequency beyond 20..20000 Hz or a bandwidth beyond 0.05..3.00 octaves at the range's end.
void LayoutHandles(const CRect &marker, int freq, double gain, double bandwidth, int W, CRect &left,
                   CRect &right);

// Response polygon: the 241 grid points closed along the 0 dB line.
inline constexpr int kPolyPoints = kFreqPoints + 2;
// Every x, and the y of the two closing points.
void PolygonFrame(int W, int H, CPoint poly[kPolyPoints]);
// The y of the 241 response points.
void PolygonY(const double response[kFreqPoints], int H, CPoint poly[kPolyPoints]);
// GainToWindowY of each of the 241 gains into points[i].y, for a whole curve at once.
void CurveY(const double dB[kFreqPoints], int H, CPoint points[kFreqPoints]);

// ---- Hit testing --------------------------------------------------------------------------------

enum class HitPart { None, Marker, LeftHandle, RightHandle };

// The part of one element under p: its marker first, then (with handles) the left and the
// right handle.
HitPart HitTest(const ElementGeometry &g, CPoint p, bool withHandles);
// Index of the first marker that contains p, or -1. Where markers overlap the lower index wins.
int FirstMarkerAt(std::span<const CRect> markers, CPoint p);

// ---- Drags --------------------------------------------------------------------------------------

enum class BandHandle { None, Left, Right };

// Pointer minus marker centre.
CPoint GrabOffset(const CRect &marker, CPoint p);

// A hand's pointer never returns to the exact pixel it left, nor moves along one axis only: an
// axis along which the pointer is at most this many pixels from the press keeps the value the
// element had at the press. Window pixels, which are the desktop's logical pixels at any scale.
// Smaller than the distance that starts a drag-and-drop (10 px by default): each pixel of the
// plot is a value step, and a value within the zone can only be typed.
inline constexpr int kDragDeadZone = 3;

// The frequency a pointer at plot x stands for: the lowest whole frequency whose marker is drawn
// at x (FreqToSliderPos), so that converting back lands on the pixel the pointer is on and a
// pixel further right never gives a lower frequency. Where no whole hertz falls on x (the lowest
// pixels of a wide plot) the whole frequency drawn nearest to x, the lower one on a tie.
// 20..20000 Hz; 20 Hz without a plot.
int PixelToFreq(int x, int W);

// What a marker drag keeps from the press: the pointer, its offset from the marker centre, the
// element's frequency and the gain code its marker shows (200 for a neutral band). Along an axis
// the pointer has moved by at most kDragDeadZone from the press the element keeps its value of
// the press; beyond it the value follows the pointer, but only ever the pointer's way from the
// press. A marker drawn at a plot edge stands for a value at or beyond that edge (+12 dB is drawn
// 8 px below the top, 20000 Hz 8 px left of the right edge, -20 dB on the bottom edge): a move
// toward the edge keeps the value, and a move away from it takes the value under the pointer
// once that lies past the element's own. A grip made without a press (held false) follows the
// pointer on both axes.
struct MarkerGrip {
    CPoint press;
    CPoint offset;
    int freq = 0;
    int gainCode = kGainCodeZero;
    bool held = false;
};
MarkerGrip GripMarker(const CRect &marker, CPoint p, int freq, int gainCode = kGainCodeZero);

// Where a band or shelf goes when its marker is dragged to p: the frequency under the pointer
// (kept in gain-only mode and as the grip says), a shelf the pointer moves kept on its side of
// 2000 Hz (ShelfDragLimit; never against the pointer's way; a shelf the pointer has not moved
// sideways stays where it is, on either side), the gain under it in whole dB limited to +-12
// (keepGain: the element keeps the gain it had at the press), and whether the pointer is on the
// plot's top edge (which always counts as a change).
struct BandDragTarget {
    int freq = 0;
    double gain = 0.0;
    bool keepGain = false;
    bool onTopEdge = false;
};
BandDragTarget BandDrag(CPoint p, const MarkerGrip &grip, int W, int H, int freq, bool gainOnly,
                        int type = kTypePeq);
// A low shelf stays at or below 2000 Hz and a high shelf at or above: the frequency a shelf
// dragged to freq must take, or freq itself.
int ShelfDragLimit(int type, int freq);

// What a handle drag keeps from the press: the handle, the pointer x, the pointer's distance
// from the exact window x where the handle's band edge is drawn (the drag keeps it so the band
// does not jump on the first move), and the band's bandwidth then, as it is (beyond the limits
// too).
struct HandleGrip {
    BandHandle side = BandHandle::None;
    int pressX = 0;
    double offset = 0.0;
    double bandwidth = 0.0;
};
HandleGrip GripHandle(BandHandle side, int x, int freq, double bandwidth, int W);
// Bandwidth in octaves for handle `side` dragged to x, measured around the frequency the band is
// drawn at; negative with BandHandle::None. Within kDragDeadZone of the x where that handle was
// pressed it is the bandwidth of the press. Beyond it the pointer's bandwidth, limited to
// 0.05..3.00, the pointer's way only: a band beyond the limits (drawn at one) keeps its bandwidth
// until the pointer's passes it. The pointer frequency is not limited to the plot's
// 20..20000 Hz: a handle of a band near either end sits beyond it.
double HandleDragBandwidth(BandHandle side, int x, const HandleGrip &grip, int freq, int W);

// The crossover drag limits: a high-pass stays at or below the partner (low-pass) frequency, a
// low-pass at or above the partner (high-pass) frequency. Drag mode 11 (a tweeter's high-pass)
// may jump to 20000 Hz at the right edge; modes other than 10 and 11 switch a high-pass off
// (20 Hz) left of the plot. Within the grip's dead zone the frequency of the press is taken in
// place of the one under the pointer, under the same limits; beyond it neither the pointer nor
// a limit moves the crossover against the pointer's way from the press. changed is 0 when the
// result is the frequency the element has.
struct CrossoverDragTarget {
    int changed = 0;
    int freq = 0;
};
CrossoverDragTarget CrossoverDrag(int type, int dragMode, CPoint p, const MarkerGrip &grip, int W, int freq,
                                  int other);

} // namespace graph

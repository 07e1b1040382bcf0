// The response graph on scaled desktops. The process gets offscreen screens of 96, 120, 144, 168
// and 192 DPI, which is how an X11 desktop set to 100 % .. 200 % passes its scale (Xft.dpi), and no
// Qt scale variable; the graph is dragged on each of them as a hand drags it, every pointer step
// painted as the screen would paint it. What the window shows after the drag must be what a whole
// drawing of the same state shows: nothing of the old marker, handles or label stays behind.

#include "model/Filter.h"
#include "model/KTV_Data.h"
#include "panels/output/CFStatic.h"
#include "platform/GlobalData.h"
#include "tests/platform/qt/ScreensApp.h"
#include "tests/support/Deadline.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace {

QApplication &ScaledApp()
{
    // Named by their scale.
    return ScreensApp({{"100", 96}, {"125", 120}, {"150", 144}, {"175", 168}, {"200", 192}});
}

QPoint Centre(const CRect &r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The output page's graph on one screen, showing output 2, whose band 15 stands alone at 1 kHz,
// +6 dB, with a narrow bandwidth.
struct GraphOnScreen {
    CKTV_Data root;
    QWidget page;
    CCFStatic *graph = nullptr;
    CKTV_OutData *out = root.GetOut(2);
    CFilter *band = out->GetBand(15);

    explicit GraphOnScreen(QScreen *screen)
    {
        page.resize(1200, 300);
        graph = new CCFStatic(&page);
        graph->setGeometry(136, 3, 950, 156);
        page.move(screen->geometry().topLeft() + QPoint(20, 20));
        page.show();
        EXPECT_TRUE(WaitUntil([&] { return graph->screen() == screen && graph->devicePixelRatioF() == screen->devicePixelRatio(); }, kTestDeadlineMs))
            << screen->name().toStdString();
        graph->SetData(&root, CCFStatic::kDataOutput);
        graph->ShowOutput(2);
        graph->SetMode(CCFStatic::kModeOutput);
        band->SetFreq(1000, 1);
        band->SetGainCode(260);
        band->SetBandwidthIndex(40);
        graph->Redraw(15);
        graph->repaint();
        graph->repaint();  // the first paint goes straight to the window; the plot buffer comes now
    }
    // A press at `from`, twelve steps of `step` each painted, the release.
    void Drag(QPoint from, QPoint step)
    {
        QTest::mouseMove(graph, from);
        QTest::mousePress(graph, Qt::LeftButton, {}, from);
        graph->repaint();
        for (int k = 1; k <= 12; ++k) {
            QTest::mouseMove(graph, from + step * k);
            graph->repaint();
        }
        QTest::mouseRelease(graph, Qt::LeftButton, {}, from + step * 12);
        graph->repaint();
    }
    QImage Shot() const { return graph->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The device pixels where two pictures differ by more than the anti-aliasing of a curve drawn in
// parts may (a few levels); the first of them, in logical pixels, for the message.
int Differences(const QImage &a, const QImage &b, qreal ratio, std::string &first)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > 12 && n++ == 0) {
                std::ostringstream s;
                s << "at (" << x / ratio << ", " << y / ratio << ") " << std::hex << (p & 0xffffff) << " where a whole drawing has "
                  << (q & 0xffffff);
                first = s.str();
            }
        }
    return n;
}

} // namespace

TEST(ScaledGraph, ADragLeavesNothingOfTheOldMarkerHandlesOrLabelBehind)
{
    ScaledApp();
    struct Case {
        const char *what;
        std::function<QPoint(GraphOnScreen &)> from;
        QPoint step;
    } cases[] = {
        {"the band's marker", [](GraphOnScreen &g) { return Centre(g.band->GetMarkerRect()); }, {5, 3}},
        {"the band's marker, up and left", [](GraphOnScreen &g) { return Centre(g.band->GetMarkerRect()); }, {-7, -2}},
        {"its right handle", [](GraphOnScreen &g) { return Centre(g.band->GetGeometry().rightHandle); }, {4, 0}},
        {"its left handle", [](GraphOnScreen &g) { return Centre(g.band->GetGeometry().leftHandle); }, {-3, 1}},
        {"the high-pass marker", [](GraphOnScreen &g) { return Centre(g.out->GetHpf()->GetMarkerRect()); }, {9, -1}},
    };
    ASSERT_EQ(QGuiApplication::screens().size(), 5);
    for (QScreen *screen : QGuiApplication::screens()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(screen->name().toStdString() + " %, " + c.what);
            GraphOnScreen g(screen);
            const qreal ratio = g.graph->devicePixelRatioF();
            ASSERT_DOUBLE_EQ(ratio, screen->name().toInt() / 100.0);
            const int freq = g.band->GetFreq(), bandwidth = g.band->GetBandwidthIndex(), hp = g.out->GetHpf()->GetFreq();
            g.Drag(c.from(g), c.step);
            ASSERT_TRUE(g.band->GetFreq() != freq || g.band->GetBandwidthIndex() != bandwidth ||
                        g.out->GetHpf()->GetFreq() != hp)
                << "the drag moved something";
            const QImage stepwise = g.Shot();
            g.graph->EnableGraph(1);  // everything drawn again
            const QImage whole = g.Shot();
            ASSERT_EQ(stepwise.size(), whole.size());
            ASSERT_EQ(stepwise.width(), int(std::ceil(950 * ratio - 1e-9)));
            std::string first;
            EXPECT_EQ(Differences(stepwise, whole, ratio, first), 0) << first;
        }
    }
}

// The handles are whole device pixels inside their boxes at every scale, wherever they stand (on
// odd and even logical pixels, which fall on half device pixels at 150 %): a border of the marker's
// red one logical pixel wide in whole device pixels (one at 150 %, two at 200 %) along the box's
// edges, and the selection's fill inside.
TEST(ScaledGraph, TheHandlesAreDrawnInsideTheirBoxes)
{
    ScaledApp();
    const QRgb red = qRgb(255, 0, 0), fill = qRgb(39, 36, 36);
    for (QScreen *screen : QGuiApplication::screens()) {
        GraphOnScreen g(screen);
        const qreal ratio = g.graph->devicePixelRatioF();
        const int border = ratio < 1.75 ? 1 : 2;
        // Below 0 dB the handles stand above the marker and the label below it, clear of them.
        for (const int freq : {1000, 1010, 1021})
            for (const int code : {170, 168, 165}) {
                SCOPED_TRACE(screen->name().toStdString() + " %, " + std::to_string(freq) + " Hz, code " + std::to_string(code));
                g.band->SetFreq(freq, 1);
                g.band->SetGainCode(code);
                g.graph->Redraw(15);
                g.graph->repaint();
                const QImage shot = g.Shot();
                for (const CRect &h : {g.band->GetGeometry().leftHandle, g.band->GetGeometry().rightHandle}) {
                    SCOPED_TRACE("the handle at (" + std::to_string(h.left) + ", " + std::to_string(h.top) + ")");
                    // The plot is drawn through a buffer of its own, whose device pixels may lie
                    // half a pixel off the window's at 125 %: the square is looked for near its box.
                    const auto at = [ratio](int v) { return int(std::floor(v * ratio + 0.5)); };
                    const QRect near = QRect(QPoint(at(h.left), at(h.top)), QPoint(at(h.right) - 1, at(h.bottom) - 1)).adjusted(-2, -2, 2, 2);
                    QRect square;
                    for (int y = near.top(); y <= near.bottom(); ++y)
                        for (int x = near.left(); x <= near.right(); ++x)
                            if (shot.pixel(x, y) == red)
                                square |= QRect(x, y, 1, 1);
                    const int side = int(std::floor(h.Width() * ratio + 0.5));
                    ASSERT_EQ(square.size(), QSize(side, side));
                    EXPECT_TRUE(near.adjusted(1, 1, -1, -1).contains(square));
                    const QRect inner = square.adjusted(border, border, -border, -border);
                    int wrong = 0;
                    for (int y = square.top(); y <= square.bottom(); ++y)
                        for (int x = square.left(); x <= square.right(); ++x)
                            wrong += shot.pixel(x, y) != (inner.contains(x, y) ? fill : red);
                    EXPECT_EQ(wrong, 0) << "a border " << border << " device pixels wide around the fill";
                }
            }
    }
}

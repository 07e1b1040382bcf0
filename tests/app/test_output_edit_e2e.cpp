// Output edits as a user makes them, against the simulated device behind the in-process HID
// transport: the main view's real link and channel sends carry them, and the device's own image
// says what arrived.
#include "app/VRX530View.h"

#include "app/ChannelSends.h"
#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/ComBoxBtn.h"
#include "controls/DisplayDlg.h"
#include "controls/DropListBox.h"
#include "controls/DropWnd.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "controls/XPButton.h"
#include "link/KTVCommand.h"
#include "protocol/SendData.h"
#include "panels/output/CFStatic.h"
#include "panels/output/GainDlg.h"
#include "panels/output/OutRoute_Dlg.h"
#include "panels/output/OutputDlg.h"

#include "link/LinkState.h"
#include "model/DeviceImage.h"
#include "model/Filter.h"
#include "model/KTV_Data.h"
#include "model/KTVEQ.h"
#include "model/KTV_OutData.h"
#include "model/DelayMath.h"
#include "model/LinkGroups.h"
#include "panels/output/OutputEdits.h"
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "protocol/CommandFrame.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/support/TestDoubles.h"

#include "tests/app/ConnectedViewFixture.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {


// Byte k of item `item` of output c in an image.
std::uint8_t OutByte(const zksim::Image &img, int c, int item, int k)
{
    return img[DeviceImage::kOutOffset + static_cast<std::size_t>(c) * DeviceImage::kOutSize +
               static_cast<std::size_t>(item) * DeviceImage::kItemSize + static_cast<std::size_t>(k)];
}

struct OutputEditE2E : ConnectedView {

    CKTV_OutData &Out(int c) { return *doc->GetOut(c); }
    COutputDlg &Page() { return *view->OutputPage(); }
    // Item `item` of output c as the program holds it in its image.
    static std::array<std::uint8_t, 8> ProgramItem(int c, int item)
    {
        std::lock_guard lock(g_csImage);
        const auto span = g_CurImage.Item(OBJ_OUTPUT, c, item);
        std::array<std::uint8_t, 8> out{};
        std::copy(span.begin(), span.end(), out.begin());
        return out;
    }
    std::array<std::uint8_t, 8> DeviceItem(int c, int item) const
    {
        const zksim::Image img = dev.CurrentImage();
        std::array<std::uint8_t, 8> out{};
        for (int k = 0; k < 8; ++k)
            out[std::size_t(k)] = OutByte(img, c, item, k);
        return out;
    }
    // Item `item` of output c as its record holds it now: what the user set, whether or not the
    // scheduler has written it into the program's image yet. Bands and the crossover item only.
    std::array<std::uint8_t, 8> RecordItem(int c, int item)
    {
        if (item == CKTV_OutData::kCrossoverItem)
            return Out(c).GetCrossoverBlock().ToBytes();
        EXPECT_LT(item, CKTV_OutData::kBands) << "no record bytes for item " << item;
        return Out(c).GetEq().GetBandPacket(item).bytes;
    }
    // Waits until the device holds what the user set for item `item` of output c (a band or the
    // crossover item), and the program's image agrees once its pending changes went out. The
    // record is the reference: "settled and the device equals the image" can hold for a moment
    // before the new value is written.
    bool DeviceAgrees(int c, int item)
    {
        return WaitForDevice([&](const zksim::Device &) {
            return DeviceItem(c, item) == RecordItem(c, item) && Settled() && DeviceItem(c, item) == ProgramItem(c, item);
        });
    }
    // Nothing pending: every change mark taken and the queue down to the status poll.
    bool Settled()
    {
        for (int c = 0; c < 8; ++c) {
            CKTV_OutData &o = Out(c);
            if (o.GetBasicChanged() || o.GetLimitChanged() || o.GetHpf()->GetChanged() || o.GetLpf()->GetChanged())
                return false;
            for (int i = 0; i < CKTV_OutData::kBands; ++i)
                if (o.GetBand(i)->GetChanged())
                    return false;
        }
        std::lock_guard lock(g_csLink);
        if (g_bTransferring.load() || view->Command().GetCount() > 1)
            return false;
        // Only the status poll may be waiting.
        const CSendData *front = view->Command().GetFront();
        return !front || (front->Frame()[7] == OBJ_SYSTEM && front->Frame()[8] == SYS_STATUS);
    }
    static CrossoverRecord Crossover(const std::array<std::uint8_t, 8> &item)
    {
        return CrossoverRecord::FromBytes(item.data());
    }
    // Connect is clicked twice: the link closes, opens again and the device is read.
    void Reconnect()
    {
        view->Controller().OnConnectButton();
        ASSERT_TRUE(WaitUntil([] { return !g_bDeviceOnline.load(); }, kTestDeadlineMs));
        view->Controller().OnConnectButton();
        ASSERT_NO_FATAL_FAILURE(WaitForConnectionRead());
    }
    // A left click on output c's link button; true once the strip has turned the button over.
    bool ClickLink(int c)
    {
        CBitButton *button = Page().Strip(c)->LinkButton();
        const int before = button->GetCheck();
        QTest::mouseClick(button, Qt::LeftButton);
        // The button reports a single click a moment after the press; the strip sets the check.
        return WaitUntil([&] { return button->GetCheck() != before; }, kTestDeadlineMs);
    }
};

}  // namespace

TEST_F(OutputEditE2E, ATypedBandGainReachesTheDeviceForTheOutputAndItsGroup)
{
    JoinNewLinkGroup(0, true);
    JoinLinkGroup(2, LinkValueOf(0));
    const auto before = DeviceItem(2, 3), beforeUnlinked = DeviceItem(1, 3);
    TypeInto(Page().GainEdit(3), "5");
    ASSERT_EQ(Out(0).GetBand(3)->GetGainCode(), 250);
    EXPECT_TRUE(DeviceAgrees(0, 3));
    EXPECT_TRUE(DeviceAgrees(2, 3)) << "the linked output follows on the device";
    EXPECT_NE(DeviceItem(2, 3), before);
    EXPECT_EQ(DeviceItem(2, 3), DeviceItem(0, 3));
    EXPECT_EQ(DeviceItem(1, 3), beforeUnlinked) << "an unlinked output keeps its band";
}

TEST_F(OutputEditE2E, ADraggedBandFollowsOnTheDeviceAndTheReleaseFocusesItsGain)
{
    JoinNewLinkGroup(0, true);
    JoinLinkGroup(4, LinkValueOf(0));
    CCFStatic &graph = *Page().Graph();
    // A band raised above its neighbours, so that the pointer finds its marker alone.
    TypeInto(Page().GainEdit(10), "6");
    ASSERT_EQ(Out(4).GetBand(10)->GetGainCode(), 260);
    QCoreApplication::processEvents();
    const CRect r = Out(0).GetBand(10)->GetMarkerRect();
    const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const QPoint to = from + QPoint(0, -25);
    QTest::mouseMove(&graph, from);
    QTest::mousePress(&graph, Qt::LeftButton, {}, from);
    for (int k = 1; k <= 5; ++k)
        QTest::mouseMove(&graph, from + (to - from) * k / 5);
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, to);
    EXPECT_GT(Out(0).GetBand(10)->GetGainCode(), 260);
    ASSERT_TRUE(WaitUntil([&] { return Out(4).GetBand(10)->GetGainCode() != 260; }, kTestDeadlineMs))
        << "the graph reports the drag to the page";
    EXPECT_EQ(Out(4).GetBand(10)->GetGainCode(), Out(0).GetBand(10)->GetGainCode());
    EXPECT_TRUE(WaitUntil([&] { return Page().GainEdit(10)->hasFocus(); }, kTestDeadlineMs));
    EXPECT_TRUE(DeviceAgrees(4, 10));
    EXPECT_EQ(DeviceItem(4, 10), DeviceItem(0, 10));
}

enum class Grab { Marker, LeftHandle, RightHandle };

// A hand's drag on the graph of the shown output: element `item` (a band, 31 the high-pass, 32 the
// low-pass) grabbed at the centre of its marker or of one of its handles (the pointer comes over
// the marker first, which selects the band), moved along `path` (offsets from the press), released
// at `release`, and taken by the page (which clears the graph's released flag and gives the
// element's edit the focus) before anything else.
::testing::AssertionResult HandDragAt(OutputEditE2E &t, int item, Grab grab, const std::vector<QPoint> &path,
                                      QPoint release)
{
    CCFStatic &graph = *t.Page().Graph();
    CKTVEQ *set = graph.Tracker().BandSet();
    CFilter *element = set ? set->GetAt(item) : nullptr;
    if (!element)
        return ::testing::AssertionFailure() << "the graph shows no element " << item;
    const graph::ElementGeometry g = element->GetGeometry();
    const auto centre = [](const CRect &r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    const QPoint from = centre(grab == Grab::Marker ? g.marker : grab == Grab::LeftHandle ? g.leftHandle : g.rightHandle);
    QTest::mouseMove(&graph, centre(g.marker));
    QTest::mouseMove(&graph, from);
    QTest::mousePress(&graph, Qt::LeftButton, {}, from);
    const CGraphTracker::ItemFlags held = graph.Tracker().Flags(item);
    if (graph.Tracker().Active() != element || !(grab == Grab::Marker       ? held.markerDrag
                                                 : grab == Grab::LeftHandle ? held.leftDrag
                                                                            : held.rightDrag))
        return ::testing::AssertionFailure() << "the press at " << from.x() << "," << from.y() << " grabbed "
                                             << graph.Tracker().ActiveIndex() << ", not " << item;
    for (const QPoint &at : path)
        QTest::mouseMove(&graph, from + at);
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, from + release);
    QWidget *edit = item == COutputDlg::kItemHighPass  ? static_cast<QWidget *>(t.Page().HpfFreqEdit())
                    : item == COutputDlg::kItemLowPass ? static_cast<QWidget *>(t.Page().LpfFreqEdit())
                                                       : t.Page().GainEdit(item);
    if (!WaitUntil([&] { return graph.GetReleased() == 0 && edit->hasFocus(); }, kTestDeadlineMs))
        return ::testing::AssertionFailure() << "the page did not take the release";
    return ::testing::AssertionSuccess();
}

// A hand's drag of band b's marker.
::testing::AssertionResult HandDrag(OutputEditE2E &t, int b, const std::vector<QPoint> &path, QPoint release)
{
    return HandDragAt(t, b, Grab::Marker, path, release);
}

// Every band packet of output 0's band b the device was sent since its requests were cleared.
std::vector<EqBandPacket> BandFramesSent(const zksim::Device &dev, int b)
{
    std::vector<EqBandPacket> sent;
    for (const zksim::Frame &f : dev.Requests())
        if (f.type == OBJ_OUTPUT && f.channel == 0 && f.param == b && f.payload.size() == EqBandPacket::kSize)
            sent.push_back(EqBandPacket::FromBytes(f.payload.data()));
    return sent;
}

// Band 1 of CH1 at 1000 Hz, +3.5 dB dragged up and down eight times, then sideways four times, by
// a hand: the pointer wobbles a pixel or two off the way it goes and is released a pixel or two
// off. The axis the hand did not mean to move keeps its value, on the screen and in every frame
// the device gets (without this the wobbles left it at 990, 969, 948 Hz and +3.0 dB).
TEST_F(OutputEditE2E, ADragAlongOneAxisKeepsTheOtherOnTheDeviceThroughAHandsWobble)
{
    CFilter &band = *Out(0).GetBand(0);
    TypeInto(Page().FreqEdit(0), "1000");
    TypeInto(Page().GainEdit(0), "3.5");
    ASSERT_EQ(band.GetFreq(), 1000);
    ASSERT_EQ(band.GetGainCode(), 235);
    ASSERT_TRUE(DeviceAgrees(0, 0));
    const QString freqText = Page().FreqEdit(0)->text(), gainText = Page().GainEdit(0)->text();
    const auto device = [&] { return EqBandPacket::FromBytes(DeviceItem(0, 0).data()); };

    // Offsets across the way, step by step, and of the release.
    const int wobble[8][6] = {{1, -1, 2, 0, 1, 1},  {-2, -1, 1, 2, -1, -2}, {2, 2, 1, 1, 0, 2},  {0, -2, -2, -1, 1, -1},
                              {1, 2, -2, 1, 2, 1}, {-1, 0, -1, -2, -2, -2}, {2, -2, 2, -2, 1, 2}, {1, 1, 1, 1, 1, -1}};
    dev.ClearRequests();
    for (int i = 0; i < 8; ++i) {
        const int way = i % 2 ? 50 : -50;  // up, then down again
        std::vector<QPoint> path;
        for (int k = 1; k <= 5; ++k)
            path.emplace_back(wobble[i][k - 1], way * k / 5);
        ASSERT_TRUE(HandDrag(*this, 0, path, QPoint(wobble[i][5], way))) << i;
        EXPECT_EQ(band.GetFreq(), 1000) << i;
        EXPECT_EQ(Page().FreqEdit(0)->text().toStdString(), freqText.toStdString()) << i;
    }
    EXPECT_NE(band.GetGainCode(), 235) << "the drags moved the gain";
    ASSERT_TRUE(DeviceAgrees(0, 0));
    EXPECT_EQ(device().FreqWord(), 1000);
    const std::vector<EqBandPacket> upAndDown = BandFramesSent(dev, 0);
    EXPECT_FALSE(upAndDown.empty());
    for (const EqBandPacket &f : upAndDown)
        EXPECT_EQ(f.FreqWord(), 1000) << "a frame on the way";

    TypeInto(Page().GainEdit(0), "3.5");
    ASSERT_TRUE(DeviceAgrees(0, 0));
    dev.ClearRequests();
    for (int i = 0; i < 4; ++i) {
        const int way = i % 2 ? -60 : 60;  // right, then back left
        std::vector<QPoint> path;
        for (int k = 1; k <= 5; ++k)
            path.emplace_back(way * k / 5, wobble[i + 4][k - 1]);
        ASSERT_TRUE(HandDrag(*this, 0, path, QPoint(way, wobble[i + 4][5]))) << i;
        EXPECT_EQ(band.GetGainCode(), 235) << i;
        EXPECT_EQ(Page().GainEdit(0)->text().toStdString(), gainText.toStdString()) << i;
    }
    EXPECT_NE(band.GetFreq(), 1000) << "the drags moved the frequency";
    ASSERT_TRUE(DeviceAgrees(0, 0));
    EXPECT_EQ(device().FreqWord(), band.GetFreq());
    const std::vector<EqBandPacket> sideways = BandFramesSent(dev, 0);
    EXPECT_FALSE(sideways.empty());
    for (const EqBandPacket &f : sideways)
        EXPECT_EQ(f.GainWord(), 235 + 400) << "a frame on the way";
}

// Markers drawn at the graph's edges: a band at -20 dB (as a file or the device brings it) sits on
// the -12 dB edge, and one at 20000 Hz 8 px left of the 20 kHz line. Moved toward or past their
// edge, by a pixel or by many, they keep their values on the screen and on the device, and no
// frame on the way says otherwise; moved away they take the value under the pointer.
TEST_F(OutputEditE2E, AMoveTowardTheGraphsEdgeNeverTakesABandTheOtherWay)
{
    CFilter &low = *Out(0).GetBand(0);
    CFilter &high = *Out(0).GetBand(1);
    low.SetFreq(1000, 1);
    low.SetGainCode(0);
    high.SetFreq(20000, 1);
    high.SetGainCode(235);
    Page().RefreshChannel();
    ASSERT_TRUE(DeviceAgrees(0, 0));
    ASSERT_TRUE(DeviceAgrees(0, 1));
    ASSERT_EQ(Page().GainEdit(0)->text(), QStringLiteral("-20.0"));
    ASSERT_EQ(Page().FreqEdit(1)->text(), QStringLiteral("20000"));

    dev.ClearRequests();
    struct Move { int band; std::vector<QPoint> path; QPoint release; } moves[] = {
        {0, {{0, 1}}, {0, 1}},
        {0, {{1, 1}, {-1, 2}}, {1, 2}},
        {0, {{0, 2}, {1, 4}, {-1, 6}}, {2, 5}},
        {0, {{0, 10}, {1, 30}, {0, 60}}, {-1, 60}},  // past the plot and the window
        {1, {{1, 0}}, {1, 0}},
        {1, {{1, 1}, {2, -1}}, {2, 1}},
        {1, {{3, 0}, {5, -2}, {8, 1}}, {8, 2}},
        {1, {{10, 1}, {30, 0}, {60, -1}}, {60, 1}},
    };
    for (const Move &m : moves) {
        ASSERT_TRUE(HandDrag(*this, m.band, m.path, m.release)) << m.band << " to " << m.release.x() << "," << m.release.y();
        EXPECT_EQ(Page().GainEdit(0)->text().toStdString(), "-20.0");
        EXPECT_EQ(Page().FreqEdit(1)->text().toStdString(), "20000");
    }
    EXPECT_EQ(low.GetGainCode(), 0);
    EXPECT_EQ(high.GetFreq(), 20000);
    EXPECT_EQ(high.GetGainCode(), 235);
    ASSERT_TRUE(WaitUntil([&] { return Settled(); }, kTestDeadlineMs));  // whatever the drags queued has gone out
    for (const EqBandPacket &f : BandFramesSent(dev, 0))
        EXPECT_EQ(f.GainWord(), 400) << "a frame on the way for band 1";
    for (const EqBandPacket &f : BandFramesSent(dev, 1))
        EXPECT_EQ(f.FreqWord(), 20000) << "a frame on the way for band 2";
    EXPECT_EQ(EqBandPacket::FromBytes(DeviceItem(0, 0).data()).GainWord(), 400);
    EXPECT_EQ(EqBandPacket::FromBytes(DeviceItem(0, 1).data()).FreqWord(), 20000);

    // Away from the edges: up into the plot, and left of the 20 kHz line.
    ASSERT_TRUE(HandDrag(*this, 0, {{0, -4}, {1, -8}}, {1, -8}));
    ASSERT_TRUE(HandDrag(*this, 1, {{-4, 0}, {-8, 1}}, {-8, 1}));
    EXPECT_GT(low.GetGainCode(), 80);
    EXPECT_LT(low.GetGainCode(), 200);
    EXPECT_LT(high.GetFreq(), 20000);
    EXPECT_GT(high.GetFreq(), 15000);
    EXPECT_EQ(Page().GainEdit(0)->text(), QString::asprintf("%0.1f", low.GetGain()));
    EXPECT_EQ(Page().FreqEdit(1)->text(), QString::number(high.GetFreq()));
    EXPECT_TRUE(DeviceAgrees(0, 0));
    EXPECT_TRUE(DeviceAgrees(0, 1));
}

// Values a device holds beyond the graph are drawn at its edges: bands at 10 Hz and 25 kHz, at -30
// and +30 dB, shelves on the other side of 2000 Hz, bandwidths beyond 3 octaves and below the
// narrowest, crossovers at 10 Hz and 25 kHz, in PEQ and in GEQ mode. A hand's drag toward or past
// an edge, wobbling a pixel or two across its way, keeps every value on the screen and in every
// frame the device gets. A drag away from the edge brings the one value it moves inside the graph;
// the others go back as the device has them.
TEST_F(OutputEditE2E, ValuesBeyondTheGraphMoveOnlyOnceThePointerBringsThemInside)
{
    constexpr int kHpf = COutputDlg::kItemHighPass, kLpf = COutputDlg::kItemLowPass;
    constexpr int kXo = CKTV_OutData::kCrossoverItem;
    zksim::Image img = dev.CurrentImage();
    const auto put = [&](int c, int item, int k, int v) {
        const std::size_t at = DeviceImage::kOutOffset + std::size_t(c) * DeviceImage::kOutSize +
                               std::size_t(item) * DeviceImage::kItemSize + std::size_t(k);
        img[at] = std::uint8_t(v & 0xFF);
        img[at + 1] = std::uint8_t((v >> 8) & 0xFF);
    };
    const struct { int c, b, freq, gainWord, bandwidth, type; } bands[] = {
        {0, 2, 10, 300, 52, CFilter::kTypePeq},          // 10 Hz, -30 dB
        {0, 28, 25000, 900, 400, CFilter::kTypePeq},     // 25 kHz, +30 dB, 4.05 octaves
        {0, 5, 10, 660, 52, CFilter::kTypeHighShelf},    // a high shelf at 10 Hz, +6 dB
        {0, 12, 25000, 560, 52, CFilter::kTypeLowShelf}, // a low shelf at 25 kHz, -4 dB
        {0, 20, 2000, 660, -20, CFilter::kTypePeq},      // 2000 Hz, +6 dB, -0.15 octave
        {1, 3, 25000, 300, 52, CFilter::kTypePeq},       // in GEQ mode: 25 kHz, -30 dB
        {1, 27, 10, 900, 52, CFilter::kTypePeq},         // in GEQ mode: 10 Hz, +30 dB
    };
    for (const auto &b : bands) {
        put(b.c, b.b, 0, b.freq);
        put(b.c, b.b, 2, b.gainWord);
        put(b.c, b.b, 4, b.bandwidth);
        put(b.c, b.b, 6, b.type << 8);  // slope 0, then the type
    }
    put(0, kXo, 0, 10);
    put(0, kXo, 4, 25000);
    img[DeviceImage::kOutOffset + DeviceImage::kOutSize + std::size_t(CKTV_OutData::kBasicItem) * DeviceImage::kItemSize + 6] = 1;
    dev.SetCurrentImage(img);
    ASSERT_NO_FATAL_FAILURE(Reconnect());
    ASSERT_EQ(Out(1).GetEqMode(), 1);

    // Which word of the element's item a drag may change: the band's frequency, gain or bandwidth,
    // the high-pass's or the low-pass's frequency.
    enum Moves { None, Freq, Gain, Width };
    const struct {
        const char *what;
        int c, item;
        Grab grab;
        std::vector<QPoint> path;
        QPoint release;
        Moves moves;
    } rows[] = {
        // Toward and past the edges: nothing moves.
        {"10 Hz, -30 dB: left past the window", 0, 2, Grab::Marker, {{-1, 1}, {-4, -2}, {-12, 2}, {-60, -1}}, {-60, 1}, None},
        {"10 Hz, -30 dB: down past the window", 0, 2, Grab::Marker, {{1, 1}, {-2, 4}, {2, 12}, {-1, 80}}, {1, 80}, None},
        {"10 Hz, -30 dB: a press and a wobble", 0, 2, Grab::Marker, {{1, -1}, {-2, 2}, {2, 1}}, {-1, -2}, None},
        {"25 kHz, +30 dB: right past the window", 0, 28, Grab::Marker, {{1, -1}, {4, 2}, {12, -2}, {60, 1}}, {60, -1}, None},
        {"25 kHz, +30 dB: up past the window", 0, 28, Grab::Marker, {{-1, -1}, {2, -4}, {-2, -12}, {1, -60}}, {2, -60}, None},
        {"4.05 octaves: the left handle out", 0, 28, Grab::LeftHandle, {{-1, 1}, {-4, -2}, {-12, 1}, {-60, 2}}, {-60, -1}, None},
        {"a high shelf at 10 Hz: left", 0, 5, Grab::Marker, {{-2, 1}, {-6, -2}, {-30, 0}}, {-30, 1}, None},
        {"a low shelf at 25 kHz: right", 0, 12, Grab::Marker, {{2, 1}, {6, -2}, {30, 0}}, {30, 1}, None},
        {"the high-pass at 10 Hz: left past the window", 0, kHpf, Grab::Marker, {{-1, 2}, {-5, -1}, {-20, 1}, {-60, 0}}, {-60, 2}, None},
        {"the low-pass at 25 kHz: right past the window", 0, kLpf, Grab::Marker, {{1, 2}, {5, -1}, {20, 1}, {60, 0}}, {60, 2}, None},
        {"GEQ, 25 kHz, -30 dB: down and right", 1, 3, Grab::Marker, {{2, 1}, {6, 4}, {30, 20}}, {30, 20}, None},
        {"GEQ, 10 Hz, +30 dB: up and left", 1, 27, Grab::Marker, {{-2, -1}, {-6, -4}, {-30, -20}}, {-30, -20}, None},
        // Away from them: the one value brought inside.
        {"GEQ, 25 kHz, -30 dB: up and right", 1, 3, Grab::Marker, {{2, -2}, {8, -6}, {30, -12}}, {30, -12}, Gain},
        {"GEQ, 10 Hz, +30 dB: down", 1, 27, Grab::Marker, {{-1, 2}, {2, 6}, {-2, 12}}, {1, 12}, Gain},
        {"10 Hz, -30 dB: up", 0, 2, Grab::Marker, {{1, -2}, {-2, -6}, {2, -12}}, {-1, -12}, Gain},
        {"10 Hz: right", 0, 2, Grab::Marker, {{2, 1}, {6, -2}, {12, 2}}, {12, -1}, Freq},
        {"25 kHz, +30 dB: down", 0, 28, Grab::Marker, {{-1, 2}, {2, 6}, {-2, 12}}, {1, 12}, Gain},
        {"4.05 octaves: the left handle in", 0, 28, Grab::LeftHandle, {{1, 1}, {5, -1}, {12, 2}}, {12, 1}, Width},
        {"25 kHz: left", 0, 28, Grab::Marker, {{-2, 1}, {-6, -2}, {-12, 1}}, {-12, 2}, Freq},
        {"a high shelf at 10 Hz: up", 0, 5, Grab::Marker, {{1, -2}, {-2, -6}, {2, -12}}, {-2, -12}, Gain},
        {"a low shelf at 25 kHz: down", 0, 12, Grab::Marker, {{-1, 2}, {2, 6}, {-2, 12}}, {2, 12}, Gain},
        {"-0.15 octave: the right handle out", 0, 20, Grab::RightHandle, {{1, 1}, {5, -1}, {12, 2}}, {12, 1}, Width},
        {"the high-pass at 10 Hz: right", 0, kHpf, Grab::Marker, {{2, 1}, {6, -2}, {20, 2}}, {20, 1}, Freq},
        {"the low-pass at 25 kHz: left", 0, kLpf, Grab::Marker, {{-2, 1}, {-6, -2}, {-20, 2}}, {-20, 1}, Freq},
    };
    // What the page shows of an element: its frequency, gain and Q edits, or both crossover edits.
    const auto texts = [&](int item) {
        if (item == kHpf || item == kLpf)
            return std::array{Page().HpfFreqEdit()->text(), Page().LpfFreqEdit()->text(), QString()};
        return std::array{Page().FreqEdit(item)->text(), Page().GainEdit(item)->text(), Page().QEdit(item)->text()};
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        if (g_nSelOutput.load() != r.c) {
            QTest::mouseClick(Page().Strip(r.c)->ChannelButton(), Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return g_nSelOutput.load() == r.c; }, kTestDeadlineMs));
            QCoreApplication::processEvents();
        }
        const bool crossover = r.item == kHpf || r.item == kLpf;
        const int item = crossover ? kXo : r.item;
        const auto before = DeviceItem(r.c, item);
        const auto shown = texts(r.item);
        // The 16-bit word of the item the row may change.
        const int moved = r.moves == None ? -1 : crossover ? (r.item == kHpf ? 0 : 2) : int(r.moves) - 1;
        const auto sameBut = [&](const std::uint8_t *bytes, const char *where) {
            for (int w = 0; w < 4; ++w) {
                if (w == moved)
                    continue;
                EXPECT_EQ(bytes[2 * w] | bytes[2 * w + 1] << 8, before[std::size_t(2 * w)] | before[std::size_t(2 * w + 1)] << 8)
                    << "word " << w << where;
            }
        };
        dev.ClearRequests();
        ASSERT_TRUE(HandDragAt(*this, r.item, r.grab, r.path, r.release));
        ASSERT_TRUE(DeviceAgrees(r.c, item));
        const auto after = DeviceItem(r.c, item);
        sameBut(after.data(), " on the device");
        for (const zksim::Frame &f : dev.Requests())
            if (f.cmd == CMD_WRITE && f.type == OBJ_OUTPUT && f.channel == r.c && f.param == item && f.payload.size() == 8)
                sameBut(f.payload.data(), " of a frame on the way");
        const auto now = texts(r.item);
        if (r.moves == None) {
            EXPECT_EQ(now, shown) << "the page shows what the device holds";
            continue;
        }
        EXPECT_NE(after, before) << "the drag moved the value";
        // The value brought inside, as the page shows it.
        const CFilter &e = *Page().Graph()->Tracker().BandSet()->GetAt(r.item);
        switch (r.moves) {
        case Freq:
            EXPECT_GE(e.GetFreq(), kFreqMin);
            EXPECT_LE(e.GetFreq(), kFreqMax);
            EXPECT_EQ(crossover ? now[r.item == kHpf ? 0 : 1] : now[0],
                      QString::number(e.GetFreq()) + (crossover ? QStringLiteral("Hz") : QString()));
            break;
        case Gain:
            EXPECT_GE(e.GetGainCode(), 80);
            EXPECT_LE(e.GetGainCode(), 320);
            EXPECT_EQ(now[1], QString::asprintf("%0.1f", e.GetGain()));
            break;
        case Width:
            EXPECT_GE(e.GetBandwidthIndex(), 0);
            EXPECT_LE(e.GetBandwidthIndex(), kBandwidthIndexMax);
            EXPECT_EQ(now[2], QString::fromStdString(e.GetQText()));
            break;
        case None:
            break;
        }
    }
}

TEST_F(OutputEditE2E, CrossoverEditsOnThePageReachTheDeviceForTheOutputAndItsGroup)
{
    constexpr int kXo = CKTV_OutData::kCrossoverItem;
    JoinNewLinkGroup(0, true);
    JoinLinkGroup(3, LinkValueOf(0));
    const auto unlinked = DeviceItem(1, kXo);

    // Family and slope from the page's lists.
    PickFromList(Page().HpfFamilyList(), CFilter::kFamilyButterworth);
    PickFromList(Page().HpfSlopeList(), 5);
    ASSERT_EQ(Out(0).GetHpf()->GetFamily(), CFilter::kFamilyButterworth);
    ASSERT_EQ(Out(0).GetHpf()->GetSlope(), 5);
    for (int c : {0, 3}) {
        ASSERT_TRUE(DeviceAgrees(c, kXo)) << c;
        EXPECT_EQ(Crossover(DeviceItem(c, kXo)).highFamily, CFilter::kFamilyButterworth) << c;
        EXPECT_EQ(Crossover(DeviceItem(c, kXo)).highSlope, 5) << c;
    }

    // A typed low-pass frequency.
    TypeInto(Page().LpfFreqEdit(), "8000");
    ASSERT_EQ(Out(0).GetLpf()->GetFreq(), 8000);
    for (int c : {0, 3}) {
        ASSERT_TRUE(DeviceAgrees(c, kXo)) << c;
        EXPECT_EQ(Crossover(DeviceItem(c, kXo)).lowFreq, 8000) << c;
    }

    // The high-pass handle dragged to the right on the graph.
    CCFStatic &graph = *Page().Graph();
    const int before = Out(0).GetHpf()->GetFreq();
    const CRect r = Out(0).GetHpf()->GetMarkerRect();
    const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const QPoint to = from + QPoint(80, 0);
    QTest::mouseMove(&graph, from);
    QTest::mousePress(&graph, Qt::LeftButton, {}, from);
    for (int k = 1; k <= 5; ++k)
        QTest::mouseMove(&graph, from + (to - from) * k / 5);
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, to);
    const int dragged = Out(0).GetHpf()->GetFreq();
    ASSERT_GT(dragged, before);
    ASSERT_TRUE(WaitUntil([&] { return Out(3).GetHpf()->GetFreq() == dragged; }, kTestDeadlineMs))
        << "the graph reports the drag to the page";
    EXPECT_TRUE(WaitUntil([&] { return Page().HpfFreqEdit()->hasFocus(); }, kTestDeadlineMs));
    for (int c : {0, 3}) {
        ASSERT_TRUE(DeviceAgrees(c, kXo)) << c;
        EXPECT_EQ(Crossover(DeviceItem(c, kXo)).highFreq, dragged) << c;
    }
    EXPECT_EQ(DeviceItem(1, kXo), unlinked) << "an unlinked output keeps its crossovers";
}

TEST_F(OutputEditE2E, ADelayStepInCentimetresReachesTheDevice)
{
    auto *spin = static_cast<CNumSpin *>(Page().Control(COutputDlg::IDC_DELAY_CM_SPIN));
    ASSERT_NE(spin, nullptr);
    spin->Step(1);
    QCoreApplication::processEvents();
    const int delay = StepDelayCm(0, 1);
    EXPECT_EQ(Out(0).GetDelay(), delay);
    // The delay is bytes 4 and 5 of the output's basic item.
    EXPECT_TRUE(WaitForDevice([&](const zksim::Device &) {
        const auto item = DeviceItem(0, CKTV_OutData::kBasicItem);
        return (item[4] | (item[5] << 8)) == delay;
    }));
    EXPECT_EQ(DeviceItem(0, CKTV_OutData::kBasicItem), ProgramItem(0, CKTV_OutData::kBasicItem));
}

TEST_F(OutputEditE2E, SwitchingToGeqResetsTheGroupOnTheDeviceBetweenMasterMutes)
{
    JoinNewLinkGroup(1, true);
    JoinLinkGroup(6, LinkValueOf(1));
    g_nSelOutput = 1;
    Page().RefreshChannel();
    Out(6).GetBand(0)->SetGainCode(300);
    ASSERT_TRUE(DeviceAgrees(6, 0));
    dev.ClearRequests();
    boxes.PushAnswer(IDYES);
    QTest::mouseClick(Page().EqModeButton(), Qt::LeftButton);
    EXPECT_EQ(Out(1).GetEqMode(), 1);
    EXPECT_EQ(Out(6).GetEqMode(), 1) << "the record gives its mode to the group";
    EXPECT_EQ(Out(6).GetBand(0)->GetGainCode(), 200);
    // The reset band on the device, and the master sounding again after the blocks.
    ASSERT_TRUE(DeviceAgrees(6, 0));
    ASSERT_TRUE(WaitForDevice([](const zksim::Device &d) {
        int volumes = 0;
        for (const auto &f : d.Requests())
            volumes += f.cmd == CMD_WRITE && f.type == OBJ_SYSTEM && f.channel == SYS_VOLUME;
        return volumes >= 2;
    }));
    std::vector<int> blocks;
    for (const auto &f : dev.Requests())
        if (f.cmd == CMD_WRITE && f.type == OBJ_OUTPUT && f.payload.size() == DeviceImage::kOutSize)
            blocks.push_back(f.channel);
    EXPECT_EQ(blocks, (std::vector<int>{1, 6}));
    std::vector<zksim::Frame> writes;
    for (const auto &f : dev.Requests())
        if (f.cmd == CMD_WRITE)
            writes.push_back(f);
    // The master is muted before the first block and sounds again after the last.
    std::vector<int> order;
    for (const auto &f : writes)
        if (f.type == OBJ_SYSTEM && f.channel == SYS_VOLUME)
            order.push_back(-1);
        else if (f.type == OBJ_OUTPUT && f.payload.size() == DeviceImage::kOutSize)
            order.push_back(f.channel);
    EXPECT_EQ(order, (std::vector<int>{-1, 1, 6, -1}));
}

TEST_F(OutputEditE2E, LinkButtonClicksJoinSuspendAndRejoinAnOutputThatKeepsSounding)
{
    // Output 0, the selected one, is shaped first.
    TypeInto(Page().GainEdit(7), "-4");
    ASSERT_TRUE(WaitUntil([&] { return Settled(); }, kTestDeadlineMs));

    // A click on output 0 starts a group; a click on output 5 joins the selected output's group
    // and takes its settings, muted while they are copied.
    ASSERT_TRUE(ClickLink(0));
    ASSERT_TRUE(ClickLink(5));
    ASSERT_NE(LinkValueOf(5), 0);
    ASSERT_EQ(LinkValueOf(5), LinkValueOf(0));
    ASSERT_TRUE(WaitUntil([&] { return Settled(); }, kTestDeadlineMs));
    ASSERT_TRUE(DeviceAgrees(0, 7));
    ASSERT_TRUE(DeviceAgrees(5, 7));
    EXPECT_EQ(DeviceItem(5, 7), DeviceItem(0, 7)) << "the joined output took the group's equaliser";
    EXPECT_EQ(DeviceItem(5, CKTV_OutData::kBasicItem)[0], 1) << "and keeps sounding";
    EXPECT_EQ(DeviceItem(0, CKTV_OutData::kBasicItem)[0], 1);
    EXPECT_EQ(DeviceItem(0, CKTV_OutData::kLimitItem)[6], LinkValueOf(0)) << "the device knows the group";
    EXPECT_EQ(DeviceItem(5, CKTV_OutData::kLimitItem)[6], LinkValueOf(0));

    // An edit of output 0 reaches the linked output.
    TypeInto(Page().GainEdit(7), "2");
    ASSERT_TRUE(DeviceAgrees(0, 7));
    EXPECT_EQ(Out(5).GetBand(7)->GetGainCode(), Out(0).GetBand(7)->GetGainCode());
    EXPECT_TRUE(DeviceAgrees(5, 7));

    // A second click suspends output 5: the next edit of output 0 no longer reaches it.
    ASSERT_TRUE(ClickLink(5));
    EXPECT_EQ(LinkValueOf(5), 0);
    TypeInto(Page().GainEdit(7), "3");
    ASSERT_TRUE(DeviceAgrees(0, 7));
    EXPECT_NE(DeviceItem(5, 7), DeviceItem(0, 7));
    EXPECT_EQ(DeviceItem(5, CKTV_OutData::kLimitItem)[6], 0);

    // Without an edit of its own, a third click rejoins it: it takes output 0's settings again
    // and still sounds.
    ASSERT_TRUE(ClickLink(5));
    EXPECT_EQ(LinkValueOf(5), LinkValueOf(0));
    ASSERT_TRUE(WaitUntil([&] { return Settled(); }, kTestDeadlineMs));
    ASSERT_TRUE(DeviceAgrees(5, 7));
    EXPECT_EQ(DeviceItem(5, 7), DeviceItem(0, 7));
    EXPECT_EQ(DeviceItem(5, CKTV_OutData::kBasicItem)[0], 1);
    EXPECT_EQ(DeviceItem(5, CKTV_OutData::kLimitItem)[6], LinkValueOf(0));
}

TEST_F(OutputEditE2E, AJoiningOutputsStripShowsTheGroupsValuesAndItsSpeakerMutesIt)
{
    // Strips CH4 and CH5 are outputs 3 and 4; output 0 stays selected.
    COutRoute_Dlg *ch4 = Page().Strip(3);
    COutRoute_Dlg *ch5 = Page().Strip(4);
    auto gainOf = [](const std::array<std::uint8_t, 8> &basic) { return basic[2] | basic[3] << 8; };
    TypeInto(ch4->GainEdit(), "-9");
    ASSERT_TRUE(WaitForDevice([&](const zksim::Device &) { return gainOf(DeviceItem(3, CKTV_OutData::kBasicItem)) == 510; }));
    QTest::mouseClick(ch5->MuteButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForDevice([&](const zksim::Device &) { return DeviceItem(4, CKTV_OutData::kBasicItem)[0] == 0; }));
    ASSERT_EQ(ch5->GainEdit()->text().toStdString(), "0.0dB");

    // LINK on CH4 starts a group anchored on it; LINK on CH5 joins it and takes CH4's values.
    ASSERT_TRUE(ClickLink(3));
    ASSERT_TRUE(ClickLink(4));
    ASSERT_TRUE(WaitForDevice([&](const zksim::Device &) {
        const auto basic = DeviceItem(4, CKTV_OutData::kBasicItem);
        return basic[0] == 1 && gainOf(basic) == 510 && Settled();
    }));
    EXPECT_EQ(ch5->GainEdit()->text().toStdString(), "-9.0dB");
    EXPECT_EQ(ch5->MuteButton()->CurrentBitmap(), COutRoute_Dlg::kSoundingLook[0]) << "the sounding speaker";
    EXPECT_EQ(ch5->Fader()->GetPos(), ch4->Fader()->GetPos()) << "CH5's fader stands where CH4's does";
    EXPECT_EQ(ch5->Fader()->GetInvertedPos(), 510);

    // The speaker that shows sounding mutes the output at the first click.
    QTest::mouseClick(ch5->MuteButton(), Qt::LeftButton);
    EXPECT_TRUE(WaitForDevice([&](const zksim::Device &) { return DeviceItem(4, CKTV_OutData::kBasicItem)[0] == 0; }));
}

TEST_F(OutputEditE2E, AConnectionReadRebuildsTheLinkGroupsTheDeviceHolds)
{
    // Output 6 joins output 0's group and suspends it.
    ASSERT_TRUE(ClickLink(0));
    ASSERT_TRUE(ClickLink(6));
    ASSERT_TRUE(ClickLink(6));
    ASSERT_TRUE(WaitForDevice([&](const zksim::Device &) {
        return Settled() && DeviceItem(0, CKTV_OutData::kLimitItem)[6] == LinkValueOf(0) &&
               DeviceItem(6, CKTV_OutData::kLimitItem)[6] == 0;
    })) << "the device knows output 0's group and that output 6 left it";

    // Meanwhile the device came to hold outputs 2 and 5 in group 1 and nothing else linked.
    zksim::Image img = dev.CurrentImage();
    for (int c = 0; c < 8; ++c)
        img[DeviceImage::kOutOffset + std::size_t(c) * DeviceImage::kOutSize +
            std::size_t(CKTV_OutData::kLimitItem) * DeviceImage::kItemSize + 6] = (c == 2 || c == 5) ? 1 : 0;
    dev.SetCurrentImage(img);
    ASSERT_NO_FATAL_FAILURE(Reconnect());

    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(LinkValueOf(c), (c == 2 || c == 5) ? 1 : 0) << c;
        EXPECT_EQ(Page().Strip(c)->LinkButton()->GetCheck(), (c == 2 || c == 5) ? 1 : 0) << c;
        EXPECT_EQ(g_LinkSuspend[std::size_t(c)].suspended.load(), 0) << c << ": the device's groups replace the old ones";
    }
    EXPECT_EQ(g_LinkGroupUsed[0].load(), 1);
    EXPECT_EQ(g_LinkGroupCount[0].load(), 2);
    EXPECT_EQ(g_LinkGroupMask[0].load(), (1 << 2) | (1 << 5));
    for (std::size_t g = 1; g < g_LinkGroupUsed.size(); ++g)
        EXPECT_EQ(g_LinkGroupUsed[g].load(), 0) << g;

    // Output 6 no longer remembers a group: with the unlinked output 0 selected, a click starts a
    // new group instead of taking group 1's settings.
    const auto band6 = DeviceItem(6, 3);
    ASSERT_TRUE(ClickLink(6));
    EXPECT_EQ(LinkValueOf(6), 2);
    EXPECT_EQ(g_LinkGroupMask[0].load(), (1 << 2) | (1 << 5));

    // Output 2, selected by its strip, takes an edit; its group follows on the device, the rest not.
    QTest::mouseClick(Page().Strip(2)->ChannelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([] { return g_nSelOutput.load() == 2; }, kTestDeadlineMs));
    TypeInto(Page().GainEdit(3), "5");
    ASSERT_EQ(Out(2).GetBand(3)->GetGainCode(), 250);
    EXPECT_TRUE(DeviceAgrees(2, 3));
    EXPECT_TRUE(DeviceAgrees(5, 3));
    EXPECT_EQ(DeviceItem(5, 3), DeviceItem(2, 3)) << "the group the device holds follows the edit";
    EXPECT_EQ(DeviceItem(6, 3), band6);
}

TEST_F(OutputEditE2E, AValueTypedAfterAKeyStepOffThePageReachesTheControlTheStepLandedOn)
{
    // Right from the last band's gain edit lands on the master volume; Left from the high-pass
    // edit on the delay of the last output. What is typed next goes there, not to the edit the
    // step started from.
    const auto masterVolume = [&] { return int(dev.SysBlock(5)[0]); };
    const auto lastDelay = [&] {
        const auto item = DeviceItem(7, CKTV_OutData::kBasicItem);
        return item[4] | (item[5] << 8);
    };
    const struct {
        const char *name;
        CNumEdit *from;
        Qt::Key key;
        QWidget *to;
        const char *typed;
        std::function<int()> onDevice;
        int expected;
    } cases[] = {
        {"Right from band 31's gain", Page().GainEdit(30), Qt::Key_Right, Page().MasterStrip()->VolumeEdit(), "-20",
         masterVolume, 40},
        {"Left from the high-pass", Page().HpfFreqEdit(), Qt::Key_Left, Page().Strip(7)->DelayEdit(), "1", lastDelay,
         48},
    };
    const int gain30 = Out(0).GetBand(30)->GetGainCode(), highPass = Out(0).GetHpf()->GetFreq();
    const auto band30 = DeviceItem(0, 30), crossover = DeviceItem(0, CKTV_OutData::kCrossoverItem);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.onDevice(), c.expected);
        c.from->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return c.from->hasFocus(); }, kTestDeadlineMs));
        QTest::keyClick(c.from, c.key);
        ASSERT_TRUE(WaitUntil([&] { return c.to->hasFocus(); }, kTestDeadlineMs));
        // The user types into whatever holds the focus now and ends with Enter.
        QWidget *focus = QApplication::focusWidget();
        if (auto *line = qobject_cast<QLineEdit *>(focus))
            line->selectAll();
        else if (auto *number = qobject_cast<CNumEdit *>(focus))
            number->selectAll();
        QTest::keyClicks(focus, QString::fromLatin1(c.typed));
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([&] { return c.onDevice() == c.expected; }, kTestDeadlineMs));
    }
    EXPECT_EQ(int(g_nMasterVolume), 40);
    EXPECT_EQ(Out(7).GetDelay(), 48);
    EXPECT_EQ(Out(0).GetBand(30)->GetGainCode(), gain30);
    EXPECT_EQ(Out(0).GetHpf()->GetFreq(), highPass);
    ASSERT_TRUE(WaitUntil([&] { return Settled(); }, kTestDeadlineMs));
    EXPECT_EQ(DeviceItem(0, 30), band30) << "band 31 keeps its gain on the device";
    EXPECT_EQ(DeviceItem(0, CKTV_OutData::kCrossoverItem), crossover) << "the high-pass keeps its frequency";
}

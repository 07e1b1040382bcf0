/*
 * Checks how the CKTVEQ equalizer set lays out its bands and two crossover filters for each Init
 * call. It also checks how a band is packed into an eight-byte EqBandPacket and read back from
 * one, and how UpdateCurve sums every element's response into plot points. Packets here are
 * little-endian words for frequency, gain and bandwidth, followed by a slope byte and a type byte.
 * The fixture clears the global g_bDeviceOnline flag before each test and restores it afterwards,
 * so a test runs offline unless it sets the flag itself.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/DataDefine.h"
#include "model/DeviceImage.h"
#include "model/KTVEQ.h"

namespace {

class KtveqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old flag value is saved so TearDown can put it back, which keeps one test's online
        // state from leaking into the next.
        m_online = g_bDeviceOnline.load();
        g_bDeviceOnline = 0;
    }
    void TearDown() override { g_bDeviceOnline = m_online; }

    // Every caller passes eight bytes, the same count as EqBandPacket::kSize used by the random
    // round trip below.
    static EqBandPacket Packet(std::vector<std::uint8_t> b)
    {
        return EqBandPacket::FromBytes(b.data());
    }

private:
    int m_online = 0;
};

} // namespace

TEST_F(KtveqTest, OutputLayout)
{
    CKTVEQ eq;
    // A first argument of 30 gives 31 peaking bands at indices 0 to 30, with the high-pass at 31
    // and the low-pass at 32. GetSize therefore counts 33 elements, while GetBandCount counts only
    // the 31 bands.
    eq.InitOutBands(30, 32, 9, 20, 20000);
    ASSERT_EQ(eq.GetSize(), 33);
    EXPECT_EQ(eq.GetBandCount(), 31);
    for (int i = 0; i < 31; ++i) {
        const CFilter *f = eq.GetAt(i);
        EXPECT_EQ(f->GetType(), CFilter::kTypePeq);
        EXPECT_EQ(f->GetFreq(), g_IsoFreq31[i]);
        EXPECT_EQ(f->GetSendFreq(), g_IsoFreq31[i]);
        EXPECT_EQ(f->GetBandIndex(), i);
        EXPECT_EQ(f->GetChanged(), 0);
        EXPECT_TRUE(f->GetPeqLayout());
    }
    const CFilter *hp = eq.GetHighPass();
    const CFilter *lp = eq.GetLowPass();
    EXPECT_EQ(hp, eq.GetAt(31));
    EXPECT_EQ(lp, eq.GetAt(32));
    EXPECT_EQ(hp->GetType(), CFilter::kTypeHighPass);
    EXPECT_EQ(lp->GetType(), CFilter::kTypeLowPass);
    EXPECT_EQ(hp->GetFreq(), 20);
    EXPECT_EQ(lp->GetFreq(), 20000);
    EXPECT_EQ(lp->GetSendFreq(), 20000);
    // The drag mode passed to InitOutBands reaches the high-pass, while the low-pass reports 12
    // here.
    EXPECT_EQ(hp->GetDragMode(), 9);
    EXPECT_EQ(lp->GetDragMode(), 12);
    // Both crossovers report 32, the second InitOutBands argument, as their band index instead of
    // their own slots 31 and 32.
    EXPECT_EQ(hp->GetBandIndex(), 32);
    EXPECT_EQ(lp->GetBandIndex(), 32);
    EXPECT_FALSE(hp->GetPeqLayout());
    EXPECT_EQ(hp->GetFamily(), 0);
    EXPECT_EQ(hp->GetSlope(), 2);
    // One past the end and -1 both return nullptr, so callers can probe an index without checking
    // the range first.
    EXPECT_EQ(eq.GetAt(33), nullptr);
    EXPECT_EQ(eq.GetAt(-1), nullptr);
}

TEST_F(KtveqTest, InputAndEffectLayouts)
{
    CKTVEQ music;
    // In all three Init calls the size is the first argument plus three, and the crossovers take
    // the second argument as their band index. So 30 gives 33 elements, 8 gives 11 and 2 gives 5.
    music.InitMusicBands(30, 32, 20000);
    ASSERT_EQ(music.GetSize(), 33);
    // The music set mixes two tables: indices 0 to 14 come from the 15-band table, and indices 15
    // onwards come from the 31-band ISO table.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(music.GetAt(i)->GetFreq(), i <= 14 ? g_GeqFreq15[i] : g_IsoFreq31[i]) << i;
    EXPECT_EQ(music.GetAt(15)->GetFreq(), 630);

    CKTVEQ mic;
    mic.InitMicBands(8, 10, 20000);
    ASSERT_EQ(mic.GetSize(), 11);
    // The microphone set places seven peaking bands between a low shelf at index 0 and a high
    // shelf at index 8.
    EXPECT_EQ(mic.GetAt(0)->GetType(), CFilter::kTypeLowShelf);
    EXPECT_EQ(mic.GetAt(0)->GetFreq(), 20);
    EXPECT_EQ(mic.GetAt(0)->GetSlope(), 0);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(mic.GetAt(i)->GetType(), CFilter::kTypePeq);
        EXPECT_EQ(mic.GetAt(i)->GetFreq(), g_GeqFreq15[i]);
    }
    EXPECT_EQ(mic.GetAt(1)->GetFreq(), 32);
    EXPECT_EQ(mic.GetAt(7)->GetFreq(), 632);
    EXPECT_EQ(mic.GetAt(8)->GetType(), CFilter::kTypeHighShelf);
    EXPECT_EQ(mic.GetAt(8)->GetFreq(), 1035);

    CKTVEQ effect;
    effect.InitEffectBands(2, 8, 20000);
    ASSERT_EQ(effect.GetSize(), 5);
    EXPECT_EQ(effect.GetAt(0)->GetFreq(), 100);
    EXPECT_EQ(effect.GetAt(1)->GetFreq(), 1000);
    EXPECT_EQ(effect.GetAt(2)->GetFreq(), 10000);

    // Input crossovers: Bessel, reduced slope set; music and microphone at slope 0, the effect
    // keeps the default slope and takes drag mode 8.
    struct Case { const CKTVEQ *eq; int crossoverIndex; int slope; int dragMode; } cases[] = {
        {&music, 32, 0, 0}, {&mic, 10, 0, 0}, {&effect, 8, 2, 8}};
    for (const auto &c : cases) {
        for (const CFilter *x : {c.eq->GetHighPass(), c.eq->GetLowPass()}) {
            EXPECT_EQ(x->GetFamily(), CFilter::kFamilyBessel);
            EXPECT_EQ(x->GetSlopeSet(), 1);
            EXPECT_EQ(x->GetSlope(), c.slope);
            EXPECT_EQ(x->GetDragMode(), c.dragMode);
            EXPECT_EQ(x->GetBandIndex(), c.crossoverIndex);
            EXPECT_FALSE(x->GetPeqLayout());
        }
        EXPECT_EQ(c.eq->GetHighPass()->GetFreq(), 20);
        EXPECT_EQ(c.eq->GetLowPass()->GetFreq(), 20000);
    }
}

TEST_F(KtveqTest, PacketOut)
{
    CKTVEQ eq;
    eq.InitOutBands(30, 32, 9, 20, 20000);
    // Index 17 of the ISO table is 1000 Hz, so the frequency word is 0x03E8 and the packet starts
    // with E8 03.
    CFilter *band = eq.GetAt(17);  // 1000 Hz
    band->SetSlope(0, 0);
    // A fresh band packs gain word 600 (0x0258) and bandwidth word 52 (0x34). With slope 0 and the
    // peaking type, the last two bytes are zero.
    EXPECT_EQ(eq.GetBandPacket(17), Packet({0xE8, 0x03, 0x58, 0x02, 0x34, 0x00, 0x00, 0x00}));

    // The gain word is the gain code plus 400, so 165 packs as 565, bytes 35 02. Bandwidth index
    // 295 packs as 0x0127, bytes 27 01.
    band->SetGainCode(165);  // -3.5 dB: word 565
    band->SetBandwidthIndex(295);
    EXPECT_EQ(eq.GetBandPacket(17), Packet({0xE8, 0x03, 0x35, 0x02, 0x27, 0x01, 0x00, 0x00}));
    band->SetBypass(1);  // bypassed: 600 whatever the gain
    EXPECT_EQ(eq.GetBandPacket(17).GainWord(), 600);

    // Crossovers pack their own type and slope bytes.
    const EqBandPacket lp = eq.GetBandPacket(32);
    EXPECT_EQ(lp.FreqWord(), 20000);
    EXPECT_EQ(lp.SlopeByte(), 2);
    EXPECT_EQ(lp.TypeByte(), 4);

    // Indices outside 0 to 32 give a default-constructed packet instead of reading past the set.
    EXPECT_EQ(eq.GetBandPacket(33), EqBandPacket{});
    EXPECT_EQ(eq.GetBandPacket(-1), EqBandPacket{});
}

TEST_F(KtveqTest, PacketInMarksNothingAndKeepsEveryWord)
{
    // The flag is set online so the GetChanged checks below hold with the device flag set, not
    // only with the fixture's offline default.
    g_bDeviceOnline = 1;
    CKTVEQ eq;
    eq.InitOutBands(30, 32, 9, 20, 20000);
    struct Case {
        std::vector<std::uint8_t> bytes;
        int freq, gainCode, bwIndex, slope, type;
        bool neutral;
    } cases[] = {
        {{0xE8, 0x03, 0x58, 0x02, 0x34, 0x00, 0x00, 0x00}, 1000, 200, 52, 0, 0, true},       // 600: neutral
        {{0xE8, 0x03, 0x90, 0x01, 0x34, 0x00, 0x00, 0x00}, 1000, 0, 52, 0, 0, false},        // 400: -20 dB
        {{0x10, 0x27, 0x20, 0x03, 0x00, 0x00, 0x01, 0x01}, 10000, 400, 0, 1, 1, false},      // 800: +20 dB
        {{0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}, -32768, -400, -1, 0, 0, false},   // all below
        {{0xFF, 0x7F, 0xFF, 0x7F, 0xE8, 0x03, 0x00, 0x00}, 32767, 32367, 1000, 0, 0, false}, // all above
        {{0x0A, 0x00, 0x2C, 0x01, 0x28, 0x01, 0x00, 0x00}, 10, -100, 296, 0, 0, false},      // -30 dB at 10 Hz
        {{0xA8, 0x61, 0x84, 0x03, 0x34, 0x00, 0x00, 0x00}, 25000, 500, 52, 0, 0, false},     // +30 dB at 25 kHz
    };
    // Every case writes into band 5 and expects each word back unchanged. The words are signed and
    // the gain code is the gain word minus 400. So 0x8000 gives frequency -32768, gain word 0
    // gives code -400, and bandwidth 0xFFFF gives index -1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.freq);
        eq.SetBandFromPacket(Packet(c.bytes), 5);
        const CFilter *f = eq.GetAt(5);
        EXPECT_EQ(f->GetFreq(), c.freq);
        EXPECT_EQ(f->GetSendFreq(), c.freq);
        EXPECT_EQ(f->GetGainCode(), c.gainCode);
        EXPECT_EQ(f->GetBandwidthIndex(), c.bwIndex);
        EXPECT_EQ(f->GetSlope(), c.slope);
        EXPECT_EQ(f->GetType(), c.type);
        EXPECT_EQ(f->IsNeutral() != 0, c.neutral);
        EXPECT_EQ(f->GetChanged(), 0);
        // Some Q text is produced even for bandwidth words far outside the table.
        EXPECT_EQ(f->GetQText().empty(), false);
        // The packet an edit of another band field would build starts from the same words.
        EXPECT_EQ(eq.GetBandPacket(5), Packet(c.bytes));
    }
    // Any eight bytes come back as they went in.
    std::mt19937 random(37);
    // The fixed seed 37 keeps the 2000 random packets the same on every run. ASSERT stops at the
    // first mismatch and prints its iteration.
    for (int n = 0; n < 2000; ++n) {
        std::vector<std::uint8_t> bytes(EqBandPacket::kSize);
        for (auto &b : bytes)
            b = std::uint8_t(random());
        eq.SetBandFromPacket(Packet(bytes), 7);
        ASSERT_EQ(eq.GetBandPacket(7), Packet(bytes)) << n;
        ASSERT_EQ(eq.GetAt(7)->GetChanged(), 0) << n;
    }
    // Outside the set nothing happens.
    eq.SetBandFromPacket(Packet({1, 2, 3, 4, 5, 6, 7, 8}), 40);
    eq.SetBandFromPacket(Packet({1, 2, 3, 4, 5, 6, 7, 8}), -1);
}

// A packet sets five fields of a band; its response is computed once, after all of them.
TEST_F(KtveqTest, PacketInComputesTheResponseOnce)
{
    CKTVEQ eq;
    eq.InitOutBands(30, 32, 9, 20, 20000);
    eq.SetPlotRect(CRect{40, 10, 640, 250});
    // This first UpdateCurve settles every element's response, so the counts recorded next serve
    // as a baseline.
    eq.UpdateCurve();
    std::vector<unsigned> before;
    for (int i = 0; i < eq.GetSize(); ++i)
        before.push_back(eq.GetAt(i)->GetResponseComputations());
    // Gain word 0x0294 is 660, which is gain code 260.
    eq.SetBandFromPacket(Packet({0xE8, 0x03, 0x94, 0x02, 0x34, 0x00, 0x00, 0x00}), 5);  // 1000 Hz, +6 dB
    // UpdateCurve is called twice in a row. The second call must find nothing to recompute, so
    // band 5 is counted exactly once and the other 32 elements not at all.
    eq.UpdateCurve();
    eq.UpdateCurve();
    for (int i = 0; i < eq.GetSize(); ++i)
        EXPECT_EQ(eq.GetAt(i)->GetResponseComputations(), before[i] + (i == 5 ? 1u : 0u)) << i;
    EXPECT_NEAR(eq.GetSum()[kFreqIndex1k], 6.0, 0.01);
}

// The summed curve keeps the sum of the other elements while one element moves alone; after
// any sequence of edits it equals the plain sum of the elements' responses.
TEST_F(KtveqTest, SumFollowsEveryEditSequence)
{
    CKTVEQ eq;
    eq.InitOutBands(30, 32, 12, 20, 20000);
    eq.SetPlotRect(CRect{40, 10, 640, 250});
    // The helper recomputes the curve and compares it with a fresh sum over all elements to within
    // 1e-12, which catches any drift in the partial sums kept between edits. Each y is the summed
    // gain mapped over the 240-pixel plot height, then shifted down by the rectangle's top edge of
    // 10.
    auto expectPlainSum = [&](const char *step) {
        eq.UpdateCurve();
        for (int i = 0; i < kFreqPoints; ++i) {
            double sum = 0.0;
            for (int k = 0; k < eq.GetSize(); ++k)
                sum += eq.GetAt(k)->GetResponse()[i];
            ASSERT_NEAR(eq.GetSum()[i], sum, 1e-12) << step << " point " << i;
            ASSERT_EQ(eq.m_ptCurve[i].y, GainToIndex(eq.GetSum()[i], 240) + 10) << step << " point " << i;
        }
    };
    expectPlainSum("flat");
    eq.GetAt(3)->SetGainCode(260);
    expectPlainSum("one band");
    eq.GetAt(3)->SetGainCode(300);
    expectPlainSum("the same band again");
    eq.GetAt(20)->SetGainCode(120);
    expectPlainSum("another band alone");
    // Two elements change before the next update, so the sum cannot rely on a single moved
    // element.
    eq.GetAt(3)->SetGainCode(100);
    eq.GetHighPass()->SetFreq(200, 0);
    expectPlainSum("two elements");
    eq.GetLowPass()->SetFreq(5000, 0);
    expectPlainSum("the low-pass");
    eq.GetAt(3)->SetBypass(1);
    expectPlainSum("a bypassed band");
    expectPlainSum("nothing changed");
}

TEST_F(KtveqTest, PacketsRoundTrip)
{
    CKTVEQ a, b;
    a.InitOutBands(30, 32, 9, 20, 20000);
    b.InitOutBands(30, 32, 9, 20, 20000);
    for (int i = 0; i < 31; ++i) {
        CFilter *f = a.GetAt(i);
        // Gain codes stay within 0 to 400 and bandwidth indices within 0 to 295. Frequencies run
        // from 20 Hz for band 0 to 18410 Hz for band 30.
        f->SetGainCode((i * 37) % 401);
        f->SetBandwidthIndex((i * 53) % 296);
        f->SetFreq(20 + i * 613, 0);
    }
    // b receives nothing but packets, so equal packets back from b show that GetBandPacket and
    // SetBandFromPacket lose nothing a band carries.
    for (int i = 0; i < 31; ++i)
        b.SetBandFromPacket(a.GetBandPacket(i), i);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(b.GetBandPacket(i), a.GetBandPacket(i)) << i;
}

TEST_F(KtveqTest, SummedCurve)
{
    CKTVEQ eq;
    eq.InitOutBands(30, 32, 9, 20, 20000);
    eq.SetPlotRect(CRect{40, 10, 640, 250});
    // With every element flat, each point lies at y 130: the middle of the 240-pixel height plus
    // the top edge of 10. The kFreqIndex1k point lands at x 379.
    eq.UpdateCurve();
    for (int i = 0; i < kFreqPoints; ++i) {
        EXPECT_EQ(eq.m_ptCurve[i].y, 130) << i;  // every element flat: the 0 dB line
        EXPECT_FLOAT_EQ(eq.m_ptCurveF[i].y, 130.0f) << i;
    }
    EXPECT_EQ(eq.m_ptCurve[kFreqIndex1k].x, 379);

    eq.GetAt(17)->SetGainCode(260);  // +6 dB at 1000 Hz
    CFilter *hp = eq.GetHighPass();
    hp->SetSlope(3, 1);
    hp->SetFreq(100, 1);
    // Only band 17 and the high-pass have left flat, so the sum at each point is exactly their two
    // responses added.
    eq.UpdateCurve();
    for (int i = 0; i < kFreqPoints; ++i) {
        const double sum = eq.GetAt(17)->GetResponse()[i] + hp->GetResponse()[i];
        EXPECT_DOUBLE_EQ(eq.GetSum()[i], sum) << i;
        EXPECT_EQ(eq.m_ptCurve[i].y, GainToIndex(sum, 240) + 10) << i;
    }
    // The 1 kHz point rises 60 pixels, from 130 to 70, for the band's +6 dB.
    EXPECT_EQ(eq.m_ptCurve[kFreqIndex1k].y, 70);

    // UpdateBandCurve replaces the plotted points with one band's response alone, so the high-pass
    // no longer appears in the drawn curve.
    eq.UpdateBandCurve(17);
    for (int i = 0; i < kFreqPoints; ++i)
        EXPECT_EQ(eq.m_ptCurve[i].y, GainToIndex(eq.GetAt(17)->GetResponse()[i], 240) + 10) << i;
    eq.UpdateBandCurve(99);  // outside the set: nothing happens
}

TEST_F(KtveqTest, CopyFromCopiesEveryElement)
{
    CKTVEQ a, b;
    a.InitOutBands(30, 32, 9, 20, 20000);
    b.InitOutBands(30, 32, 10, 20, 20000);
    a.GetAt(3)->SetGainCode(300);
    a.GetHighPass()->SetFreq(80, 0);
    a.GetLowPass()->SetFamily(2, 0);
    // b was built with drag mode 10. CopyFrom takes every packed field and the low-pass family
    // from a, but leaves b's drag modes as they were.
    b.CopyFrom(a);
    for (int i = 0; i < a.GetSize(); ++i)
        EXPECT_EQ(b.GetBandPacket(i), a.GetBandPacket(i)) << i;
    EXPECT_EQ(b.GetLowPass()->GetFamily(), 2);
    EXPECT_EQ(b.GetHighPass()->GetDragMode(), 10);  // drag modes belong to the set

    CKTVEQ mic;
    mic.InitMicBands(8, 10, 20000);
    mic.CopyFrom(a);  // a different layout copies only what both have
}

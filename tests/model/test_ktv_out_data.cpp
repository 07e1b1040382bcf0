/*
 * Exercises CKTV_OutData, a per-output record that packs its settings into 8-byte items of its
 * channel's block in the shared image g_CurImage and unpacks device blocks back into fields. The
 * fixture builds eight records on channels 0-7, registers them in g_OutChannelTable and clears
 * g_LinkGroups, so link copies between outputs are driven by the group values a test sets. Change
 * stamps only arise while g_bDeviceOnline is set. The Send* writers pack an item into the image
 * and build a write frame only when asked. The tests cover packing, round trips, frames, stamps,
 * link copies, texts and curve layout, a worker racing UI edits, and random device bytes.
 */
#include "model/KTV_OutData.h"

#include "protocol/CommandFrame.h"
#include "protocol/SendData.h"
#include "model/DeviceImage.h"
#include "platform/GlobalData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Bytes8 = std::array<std::uint8_t, 8>;

// Eight output records built as the record tree builds them, registered in the link tables.
class OutDataTest : public ::testing::Test {
protected:
    // Runs before each test. It clears the image and link globals, then builds each record with
    // InitEQ and binds it to its channel. Outputs 2, 5, 6 and 7 get 9 as InitEQ's third argument
    // and the others get 10.
    void SetUp() override
    {
        ResetDeviceImageGlobals();
        for (int n = 0; n < 8; ++n) {
            out[n] = std::make_unique<CKTV_OutData>();
            out[n]->InitEQ(30, 32, n == 2 || n >= 5 ? 9 : 10, 20, 20000);
            out[n]->SetChannel(n);
            // Link copies reach the other outputs of a group through this table. Group 0 reads as
            // unlinked, as the limit-item test shows with a mask that lacks the output's own bit.
            g_OutChannelTable[static_cast<std::size_t>(n)] = out[n].get();
            g_LinkGroups[static_cast<std::size_t>(n)] = 0;
        }
        // Offline by default, so tests that never set g_bDeviceOnline see no stamps (see
        // OfflineEditsStampNothing).
        g_bDeviceOnline = 0;
    }
    // Runs before the fixture's unique_ptrs free the records. Clearing the table here leaves no
    // global pointing at a destroyed record between tests.
    void TearDown() override
    {
        for (auto &p : g_OutChannelTable)
            p = nullptr;
        for (auto &g : g_LinkGroups)
            g = 0;
        g_bDeviceOnline = 0;
    }

    // Copies one 8-byte item of a channel's output block under g_csImage, so the read stays
    // consistent with writers that take the same lock.
    static Bytes8 ImageItem(int channel, int item)
    {
        Bytes8 b{};
        std::lock_guard lock(g_csImage);
        auto src = g_CurImage.Item(OBJ_OUTPUT, channel, item);
        std::memcpy(b.data(), src.data(), b.size());
        return b;
    }
    // Writes bytes straight into the image, used to plant bytes that a later pack must either keep
    // or overwrite.
    static void SetImageItem(int channel, int item, const Bytes8 &b)
    {
        std::lock_guard lock(g_csImage);
        auto dst = g_CurImage.Item(OBJ_OUTPUT, channel, item);
        std::memcpy(dst.data(), b.data(), b.size());
    }
    // Returns a copy of a whole output block, which the round-trip tests compare byte for byte and
    // feed back to LoadFromRecord.
    static std::vector<std::uint8_t> Block(int channel)
    {
        std::lock_guard lock(g_csImage);
        auto b = g_CurImage.Block(OBJ_OUTPUT, channel);
        return {b.begin(), b.end()};
    }

    // Owned records for channels 0-7; the global table only holds raw pointers into them.
    std::unique_ptr<CKTV_OutData> out[8];
};

// ---- the block, item by item ---------------------------------------------------------------------

TEST_F(OutDataTest, EveryItemOfOneBlock)
{
    // Sets every field of output 3 to a distinct value, packs it with FillRecord, and checks each
    // item. Words are stored low byte first, so delay 0x1E0 packs as E0 01 and the low-pass 12000
    // Hz packs as E0 2E.
    CKTV_OutData &o = *out[3];
    ASSERT_EQ(o.SetName("Sub L"), TextFieldResult::Ok);
    o.SetOn(1);
    o.SetPolarity(1);
    o.SetGain(450);
    o.SetMuted(1);  // a muted gain of 450 packs as 0
    o.SetDelay(0x1E0);
    o.SetEqMode(1);
    o.SetSpeakerType(22);
    o.GetHpf()->SetFreq(80, 0);
    o.GetHpf()->SetFamily(1, 0);
    o.GetHpf()->SetSlope(3, 0);
    o.GetLpf()->SetFreq(12000, 0);
    o.GetLpf()->SetSlope(8, 0);
    o.GetBand(5)->SetGainCode(260);  // +6.0 dB
    for (int k = 0; k < 8; ++k)
        o.SetGroup33Byte(k, 10 * k);
    // Only bytes 4 and 7 of group 34 are set. The other six keep the default of 100, which item 34
    // shows.
    o.SetGroup34Byte(4, 1);
    o.SetGroup34Byte(7, 99);
    o.SetLimitThreshold(300);
    o.SetLimitAttack(0x0102);
    o.SetLimitRelease(5);
    // Item 35 is pre-filled so the pack is shown to overwrite the three limiter words (threshold
    // 300 = 2C 01, attack 02 01, release 05 00) while keeping bytes 6 and 7.
    SetImageItem(3, 35, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 5, 0xA5});

    // FillRecord returns a TextFieldResult because it also packs the name into item 36.
    ASSERT_EQ(o.FillRecord(), TextFieldResult::Ok);

    struct Case {
        int item;
        Bytes8 bytes;
    } cases[] = {
        {0, {20, 0, 0x58, 0x02, 52, 0, 2, 0}},          // 20 Hz, flat (600), bandwidth 52, slope 2, PEQ
        {5, {63, 0, 0x94, 0x02, 52, 0, 2, 0}},          // gain code 260 + 400 = 660
        {17, {0xE8, 0x03, 0x58, 0x02, 52, 0, 2, 0}},    // 1000 Hz
        {30, {0x20, 0x4E, 0x58, 0x02, 52, 0, 2, 0}},    // 20000 Hz
        {31, {1, 1, 0, 0, 0xE0, 0x01, 1, 22}},          // muted: gain 0
        {32, {80, 0, 1, 3, 0xE0, 0x2E, 0, 8}},          // 80 Hz B-W 24 dB; 12000 Hz L-R OFF
        {33, {0, 10, 20, 30, 40, 50, 60, 70}},
        {34, {100, 100, 100, 100, 1, 100, 100, 99}},
        {35, {0x2C, 0x01, 0x02, 0x01, 5, 0, 5, 0xA5}},  // link group and flag bits untouched
        {36, {'S', 'u', 'b', ' ', 'L', 0, 0, 0}},
    };
    // The item number is streamed with each failure so a mismatch names its item.
    for (const Case &c : cases)
        EXPECT_EQ(ImageItem(3, c.item), c.bytes) << "item " << c.item;

    // Only output 3's block was written.
    const std::vector<std::uint8_t> other = Block(2);
    // Output 2's block must still be all zero, showing that FillRecord writes only its own
    // channel's block.
    EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](std::uint8_t b) { return b == 0; }));
}

// Packs output 2 and unpacks the block into a fresh record built like the fixture's output 2, then
// compares every field. A loaded record must carry no stamps, and packing it again must reproduce
// the block exactly.
TEST_F(OutDataTest, PackThenUnpackGivesTheRecordBack)
{
    CKTV_OutData &a = *out[2];
    // Two CJK characters, fewer encoded bytes than the seven the name item accepts.
    a.SetName("中置");
    a.SetOn(0);
    a.SetPolarity(1);
    a.SetGain(333);
    a.SetDelay(959);
    a.SetEqMode(1);
    a.SetSpeakerType(19);
    a.GetBand(7)->SetGainCode(120);
    a.GetBand(7)->SetBandwidthIndex(200);
    a.GetBand(7)->SetFreq(130, 0);
    a.GetHpf()->SetFreq(150, 0);
    a.GetHpf()->SetFamily(2, 0);
    a.GetLpf()->SetFreq(3000, 0);
    a.GetLpf()->SetSlope(6, 0);
    a.SetGroup33Byte(1, 7);
    a.SetGroup34Byte(6, 42);
    a.SetLimitThreshold(100);
    a.SetLimitAttack(30);
    a.SetLimitRelease(2);
    ASSERT_EQ(a.FillRecord(), TextFieldResult::Ok);

    // A standalone record set up like out[2]; it is not registered in g_OutChannelTable.
    CKTV_OutData b;
    b.InitEQ(30, 32, 9, 20, 20000);
    b.SetChannel(2);
    b.LoadFromRecord(Block(2));

    EXPECT_EQ(b.GetName(), "中置");
    EXPECT_EQ(b.GetOn(), 0);
    EXPECT_EQ(b.GetPolarity(), 1);
    EXPECT_EQ(b.GetGain(), 333);
    EXPECT_EQ(b.GetMuted(), 0);
    EXPECT_EQ(b.GetDelay(), 959);
    EXPECT_EQ(b.GetEqMode(), 1);
    // Band 0's short label follows EQ mode 1 after loading, as it does after a copy.
    EXPECT_EQ(b.GetBand(0)->GetShortLabel(), 1);
    EXPECT_EQ(b.GetSpeakerType(), 19);
    EXPECT_EQ(b.GetLimitThreshold(), 100);
    EXPECT_EQ(b.GetLimitAttack(), 30);
    EXPECT_EQ(b.GetLimitRelease(), 2);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(b.GetGroup33Byte(k), a.GetGroup33Byte(k)) << k;
        EXPECT_EQ(b.GetGroup34Byte(k), a.GetGroup34Byte(k)) << k;
    }
    // Compares the values sent to the device rather than the shown ones, and every band must load
    // with no change stamp.
    for (int i = 0; i < CKTV_OutData::kElements; ++i) {
        const CFilter::DeviceValues va = a.GetBand(i)->GetDeviceValues();
        const CFilter::DeviceValues vb = b.GetBand(i)->GetDeviceValues();
        EXPECT_EQ(vb.sendFreq, va.sendFreq) << i;
        EXPECT_EQ(vb.gainCode, va.gainCode) << i;
        EXPECT_EQ(vb.bandwidthIndex, va.bandwidthIndex) << i;
        EXPECT_EQ(vb.slope, va.slope) << i;
        EXPECT_EQ(vb.family, va.family) << i;
        EXPECT_EQ(vb.type, va.type) << i;
        EXPECT_EQ(b.GetBand(i)->GetChanged(), 0) << i;
    }
    EXPECT_EQ(b.GetBasicChanged() + b.GetNameChanged() + b.GetLimitChanged(), 0);

    // Packing the loaded record again gives the same block.
    const std::vector<std::uint8_t> first = Block(2);
    ASSERT_EQ(b.FillRecord(), TextFieldResult::Ok);
    EXPECT_EQ(Block(2), first);
}

// Gain code 0 counts as mute by itself: GetMuted reads 1 and item 31 bytes 2-3 pack as 0. A
// non-zero gain clears the mute.
TEST_F(OutDataTest, MutedGainReadsAndPacksAsZero)
{
    CKTV_OutData &o = *out[0];
    o.SetGain(0);
    EXPECT_EQ(o.GetGain(), 0);
    EXPECT_EQ(o.GetMuted(), 1);
    // With false no frame is built, but item 31 is still packed into the image, which is what the
    // checks read.
    o.SendBasic(false);
    EXPECT_EQ(ImageItem(0, 31)[2], 0);
    EXPECT_EQ(ImageItem(0, 31)[3], 0);
    o.SetGain(450);
    EXPECT_EQ(o.GetMuted(), 0);
    EXPECT_EQ(o.GetGain(), 450);
    o.SendBasic(false);
    // 450 is 0x1C2, so item 31 bytes 2 and 3 are C2 and 01.
    EXPECT_EQ(ImageItem(0, 31)[2], 450 & 0xFF);
    EXPECT_EQ(ImageItem(0, 31)[3], 450 >> 8);
}

// ---- frames ---------------------------------------------------------------------------------------

TEST_F(OutDataTest, WritersBuildTheItemFrameOnlyWhenAsked)
{
    // Outputs 1 and 5 share group 4. The frame's link byte is 1 for crossover, group 33 and band
    // writes, and 0 for basic, group 34, limit and name writes.
    g_LinkGroups[1] = 4;
    g_LinkGroups[5] = 4;
    CKTV_OutData &o = *out[1];
    struct Case {
        const char *name;
        std::function<std::unique_ptr<CSendData>(bool)> write;
        int item;
        int link;
    } cases[] = {
        {"basic", [&](bool f) { return o.SendBasic(f); }, 31, 0},
        {"crossover", [&](bool f) { return o.SendCrossoverBlock(f); }, 32, 1},
        {"group33", [&](bool f) { return o.SendGroup33(f); }, 33, 1},
        {"group34", [&](bool f) { return o.SendGroup34(f); }, 34, 0},
        {"limit", [&](bool f) { return o.SendLimit(f); }, 35, 0},
    };
    for (const Case &c : cases) {
        // With false each writer returns nothing. With true it returns a 24-byte frame whose
        // header names write, output, channel 1 and the item, followed by the 8 bytes now in the
        // image.
        EXPECT_EQ(c.write(false), nullptr) << c.name;
        std::unique_ptr<CSendData> frame = c.write(true);
        ASSERT_NE(frame, nullptr) << c.name;
        const std::vector<std::uint8_t> &f = frame->Frame();
        ASSERT_EQ(f.size(), 24u) << c.name;
        EXPECT_EQ(f[frame::kOffCommand], CMD_WRITE);
        EXPECT_EQ(f[frame::kOffObject], OBJ_OUTPUT);
        EXPECT_EQ(f[frame::kOffChannel], 1);
        EXPECT_EQ(f[frame::kOffParam], c.item) << c.name;
        EXPECT_EQ(f[frame::kOffLink], c.link) << c.name;
        const Bytes8 item = ImageItem(1, c.item);
        EXPECT_TRUE(std::equal(item.begin(), item.end(), f.begin() + frame::kHeaderSize)) << c.name;
    }

    // SendName takes no flag and returns a frame for item 36 with link 0.
    std::unique_ptr<CSendData> name = o.SendName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Frame()[frame::kOffParam], 36);
    EXPECT_EQ(name->Frame()[frame::kOffLink], 0);

    // A band frame carries the band's packet; its parameter byte is the item the caller names.
    o.GetBand(4)->SetGainCode(100);
    // SendBand takes the band index and the item number separately. Gain code 100 packs as 500,
    // the same +400 seen in item 5 above.
    std::unique_ptr<CSendData> band = o.SendBand(4, 4);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Frame()[frame::kOffParam], 4);
    EXPECT_EQ(band->Frame()[frame::kOffLink], 1);
    const Bytes8 packet = ImageItem(1, 4);
    EXPECT_EQ(packet[2] | (packet[3] << 8), 500);
    EXPECT_TRUE(std::equal(packet.begin(), packet.end(), band->Frame().begin() + frame::kHeaderSize));
    // Index 33 is one past the 33 elements and -1 is below them; both give no frame.
    EXPECT_EQ(o.SendBand(33, 33), nullptr);
    EXPECT_EQ(o.SendBand(-1, 0), nullptr);
}

// A SetFreq with second argument 1 moves only the shown frequency. SendCrossover then sends the
// shown 1000 Hz, adopts it as the send frequency, and clears both crossover stamps.
TEST_F(OutDataTest, ObsoleteCrossoverWriterSendsTheShownFrequencies)
{
    g_bDeviceOnline = 1;
    CKTV_OutData &o = *out[0];
    o.GetHpf()->SetFreq(100, 0);
    o.GetHpf()->SetFreq(1000, 1);  // the send frequency moves in octave steps
    ASSERT_EQ(o.GetHpf()->GetSendFreq(), 100);
    std::unique_ptr<CSendData> f = o.SendCrossover();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(o.GetHpf()->GetSendFreq(), 1000);
    EXPECT_EQ(o.GetHpf()->GetChanged(), 0);
    EXPECT_EQ(o.GetLpf()->GetChanged(), 0);
    EXPECT_EQ(ImageItem(0, 32)[0] | (ImageItem(0, 32)[1] << 8), 1000);
}

// FillRecordAndFrame packs the whole block, including the alternate group 34 array, which lands in
// item 34. It wraps the block in a 312-byte frame tagged with preset 3 and channel 4.
TEST_F(OutDataTest, WholeBlockFrameOfAPreset)
{
    CKTV_OutData &o = *out[4];
    const std::uint8_t alt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    o.SetGroup34Alt(alt);
    std::unique_ptr<CSendData> f = o.FillRecordAndFrame(3);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Frame().size(), 312u);
    EXPECT_EQ(f->Frame()[frame::kOffPreset], 3);
    EXPECT_EQ(f->Frame()[frame::kOffChannel], 4);
    EXPECT_EQ(ImageItem(4, 34), (Bytes8{1, 2, 3, 4, 5, 6, 7, 8}));
}

// ---- names ----------------------------------------------------------------------------------------

TEST_F(OutDataTest, NameLengthIsCheckedWhereTheNameIsSet)
{
    // SetName checks the encoded length at once, and at most seven bytes fit. A refused name keeps
    // the old name and leaves no stamp; SetNameStamp(0) first clears the stamp that "Front" raised
    // while online.
    g_bDeviceOnline = 1;
    CKTV_OutData &o = *out[0];
    ASSERT_EQ(o.SetName("Front"), TextFieldResult::Ok);
    o.SetNameStamp(0);

    // Too long for item 36: refused at once, the old name stays and nothing is pending.
    EXPECT_EQ(o.SetName("12345678"), TextFieldResult::TooLong);
    EXPECT_EQ(o.SetName("前置左高频"), TextFieldResult::TooLong);  // 10 GBK bytes
    // This four-byte UTF-8 character has no encoding for the name, so the result is Unencodable
    // rather than TooLong.
    EXPECT_EQ(o.SetName("\xF0\x9F\x8E\xB5"), TextFieldResult::Unencodable);
    EXPECT_EQ(o.GetName(), "Front");
    EXPECT_EQ(o.GetNameChanged(), 0);

    EXPECT_EQ(o.SetName("1234567"), TextFieldResult::Ok);
    EXPECT_EQ(o.GetNameChanged(), 1);
    // Seven characters fill bytes 0-6, and byte 7 stays 0 as the terminator.
    o.SendName();
    EXPECT_EQ(ImageItem(0, 36), (Bytes8{'1', '2', '3', '4', '5', '6', '7', 0}));

    // An empty name packs as eight zero bytes.
    SetImageItem(6, 36, {1, 2, 3, 4, 5, 6, 7, 8});
    out[6]->SendName();
    EXPECT_EQ(ImageItem(6, 36), Bytes8{});
}

// A name item holding eight non-zero bytes (item 36 starts at byte 36*8) loads as its first seven
// bytes. That is the longest name SetName accepts, so the repack succeeds and writes it back
// terminated.
TEST_F(OutDataTest, UnterminatedDeviceNameLoadsAsWhatTheWriterAccepts)
{
    std::vector<std::uint8_t> block(DeviceImage::kOutSize, 0);
    std::memcpy(&block[36 * 8], "ABCDEFGH", 8);
    CKTV_OutData &o = *out[1];
    o.LoadFromRecord(block);
    EXPECT_EQ(o.GetName(), "ABCDEFG");
    EXPECT_EQ(o.FillRecord(), TextFieldResult::Ok);
    EXPECT_EQ(ImageItem(1, 36), (Bytes8{'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}));
}

// ---- unpacking untrusted bytes ----------------------------------------------------------------------

// Gain and delay words as the device has them, beyond 0 dB and 20 ms too, so that the item a
// switch edit sends carries them back; the switches read as 0 or 1, an unknown type as none.
TEST_F(OutDataTest, BasicItemKeepsTheDevicesGainAndDelay)
{
    // Row 1 is 20 ms (code 960). Row 2 is gain 700 and delay 1200, both past their shown ranges.
    // Row 3 has out-of-range switches that read as 1, mode 5 that reads as 1, and type 25 that
    // reads as 0. Row 4 has gain 0 that reads as muted and type 0xFF that reads as 0.
    struct Case {
        Bytes8 item;
        int on, polarity, gain, muted, delay, mode, type;
    } cases[] = {
        {{1, 0, 0x58, 0x02, 0xC0, 0x03, 0, 24}, 1, 0, 600, 0, 960, 0, 24},
        {{1, 0, 0xBC, 0x02, 0xB0, 0x04, 0, 3}, 1, 0, 700, 0, 1200, 0, 3},
        {{7, 9, 0xFF, 0xFF, 0xFF, 0xFF, 5, 25}, 1, 1, 65535, 0, 65535, 1, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0xFF}, 0, 0, 0, 1, 0, 0, 0},
    };
    // Online, so the polarity click below stamps and packs as an edit would.
    g_bDeviceOnline = 1;
    CKTV_OutData &o = *out[0];
    for (const Case &c : cases) {
        o.LoadBasic(c.item.data());
        EXPECT_EQ(o.GetOn(), c.on);
        EXPECT_EQ(o.GetPolarity(), c.polarity);
        EXPECT_EQ(o.GetGain(), c.gain);
        EXPECT_EQ(o.GetMuted(), c.muted);
        EXPECT_EQ(o.GetDelay(), c.delay);
        EXPECT_EQ(o.GetEqMode(), c.mode);
        EXPECT_EQ(o.GetSpeakerType(), c.type);
        // A polarity click writes its own byte and gives gain and delay back as they came.
        o.SetPolarity(1 - c.polarity);
        o.SendBasic(false);
        const Bytes8 item = ImageItem(0, CKTV_OutData::kBasicItem);
        EXPECT_EQ(item[1], 1 - c.polarity);
        EXPECT_TRUE(std::equal(item.begin() + 2, item.begin() + 6, c.item.begin() + 2));
    }
}

TEST_F(OutDataTest, CrossoverItemSetsBothFrequenciesAndKeepsEveryByte)
{
    g_bDeviceOnline = 1;
    CKTV_OutData &o = *out[0];
    const Bytes8 item{80, 0, 1, 3, 0x20, 0x4E, 0, 8};
    // Loading item 32 sets both the shown and send frequencies and raises no stamp, so nothing is
    // queued to send back.
    o.LoadCrossover(item.data());
    EXPECT_EQ(o.GetHpf()->GetFreq(), 80);
    EXPECT_EQ(o.GetHpf()->GetSendFreq(), 80);
    EXPECT_EQ(o.GetHpf()->GetFamily(), 1);
    EXPECT_EQ(o.GetHpf()->GetSlope(), 3);
    EXPECT_EQ(o.GetLpf()->GetFreq(), 20000);
    EXPECT_EQ(o.GetLpf()->GetSendFreq(), 20000);
    EXPECT_EQ(o.GetLpf()->GetSlope(), 8);
    EXPECT_EQ(o.GetHpf()->GetChanged(), 0);
    EXPECT_EQ(o.GetLpf()->GetChanged(), 0);
    EXPECT_FALSE(o.TakeCrossoverChanges());

    // Family 3, slope 9 and frequencies of 0 and 65535 Hz are beyond the program's tables and
    // ranges: kept as the device has them, drawn flat, and written back as they came.
    const Bytes8 beyond{0, 0, 3, 9, 0xFF, 0xFF, 200, 77};
    // Byte 6 (200) and byte 7 (77) are kept verbatim too, as the block comparison below shows.
    o.LoadCrossover(beyond.data());
    EXPECT_EQ(o.GetHpf()->GetFamily(), 3);
    EXPECT_EQ(o.GetHpf()->GetSlope(), 9);
    EXPECT_EQ(o.GetHpf()->GetFreq(), 0);
    EXPECT_EQ(o.GetLpf()->GetFreq(), 65535);
    EXPECT_FALSE(o.TakeCrossoverChanges());
    for (const CFilter *f : {o.GetHpf(), o.GetLpf()})
        EXPECT_TRUE(std::all_of(f->GetResponse(), f->GetResponse() + kFreqPoints, [](double v) { return v == 0.0; }));
    EXPECT_EQ(o.GetCrossoverBlock().ToBytes(), beyond);
    // A new low-pass slope changes its own byte only.
    o.GetLpf()->SetSlope(3, 1);
    ASSERT_TRUE(o.TakeCrossoverChanges());
    Bytes8 sent = beyond;
    sent[7] = 3;
    EXPECT_EQ(o.GetCrossoverBlock().ToBytes(), sent);
}

// Byte 6 of item 35 carries the link value and updates g_LinkGroups for the record's channel. 5
// and 10 load as group numbers. 0x30 is a mask of bits 4 and 5, so it holds output 4 but not
// output 2, and output 2 loads as 0.
TEST_F(OutDataTest, LimitItemBringsTheLinkGroup)
{
    struct Case {
        int channel;
        std::uint8_t linkByte;
        int expected;
    } cases[] = {
        {3, 5, 5},        // a group number
        {3, 0, 0},
        {3, 10, 10},
        {2, 0x30, 0},     // a member mask without the output's own bit: not linked
        {4, 0x30, 0x30},  // a mask that holds output 4
        {7, 0xFF, 0xFF},
    };
    for (const Case &c : cases) {
        // Bytes 0-1 are 0x01A4 = 420, which the threshold check confirms.
        Bytes8 item{0xA4, 0x01, 56, 0, 100, 0, c.linkByte, 0};
        out[c.channel]->LoadLimit(item.data());
        EXPECT_EQ(g_LinkGroups[static_cast<std::size_t>(c.channel)], c.expected) << int(c.linkByte);
        EXPECT_EQ(out[c.channel]->GetLimitThreshold(), 420);
        // The limit block stores the value the table received, so a mask without the output's own
        // bit is kept as 0.
        EXPECT_EQ(out[c.channel]->GetLimitBlock()[6], c.expected & 0xFF);
    }

    // A record without a valid channel changes no link table entry.
    CKTV_OutData stray;
    stray.InitEQ(30, 32, 9, 20, 20000);
    stray.SetChannel(12);
    const Bytes8 item{0, 0, 0, 0, 0, 0, 3, 0};
    stray.LoadLimit(item.data());
    for (const auto &g : g_LinkGroups)
        EXPECT_NE(g.load(), 3);
    EXPECT_EQ(stray.SendBasic(true), nullptr);
}

// A block one byte shorter than kOutSize is refused whole: the gain of 321 set beforehand
// survives.
TEST_F(OutDataTest, ShortBlockChangesNothing)
{
    CKTV_OutData &o = *out[0];
    o.SetGain(321);
    std::vector<std::uint8_t> block(DeviceImage::kOutSize - 1, 0);
    o.LoadFromRecord(block);
    EXPECT_EQ(o.GetGain(), 321);
}

// ---- stamps and link copies ---------------------------------------------------------------------------

TEST_F(OutDataTest, LinkedOutputsGetGainAndEqModeButKeepTheirPolarity)
{
    // Outputs 0 and 2 share group 3, and gain edits copy both ways. After the stamp resets, only
    // the polarity click on output 0 can re-stamp output 2. Its copy brings gain and EQ mode (band
    // 12's label follows) but not polarity.
    g_bDeviceOnline = 1;
    g_LinkGroups[0] = 3;
    g_LinkGroups[2] = 3;
    out[0]->SetGain(500);
    out[0]->SetEqMode(1);
    out[2]->SetBasicStamp(0);
    out[2]->SetGain(200);  // copied back to output 0
    out[0]->SetBasicStamp(0);
    out[2]->SetBasicStamp(0);
    out[0]->SetGain(480);
    out[2]->SetBasicStamp(0);

    out[0]->SetPolarity(1);
    EXPECT_EQ(out[2]->GetGain(), 480);
    EXPECT_EQ(out[2]->GetEqMode(), 1);
    EXPECT_EQ(out[2]->GetBand(12)->GetShortLabel(), 1);
    EXPECT_EQ(out[2]->GetBasicChanged(), 1);
    EXPECT_EQ(out[2]->GetPolarity(), 0);
    // Outputs outside the group are untouched.
    EXPECT_EQ(out[1]->GetGain(), 600);
    EXPECT_EQ(out[1]->GetBasicChanged(), 0);

    // Delay and on are not copied by the record.
    out[0]->SetDelay(100);
    out[0]->SetOn(0);
    EXPECT_EQ(out[2]->GetDelay(), 0);
    EXPECT_EQ(out[2]->GetOn(), 1);

    // A muted gain travels as mute.
    out[0]->SetGain(0);
    EXPECT_EQ(out[2]->GetMuted(), 1);
    EXPECT_EQ(out[2]->GetGain(), 0);
}

// 0x26 sets bits 1, 2 and 5. Setting the threshold to the 420 it already holds stamps nobody. A
// real change copies the whole limiter set, including the default release of 100, and stamps every
// member but not output 0.
TEST_F(OutDataTest, LimiterCopiesAndStampsOnlyOnChange)
{
    g_bDeviceOnline = 1;
    g_LinkGroups[1] = 0x26;  // a member mask of outputs 1, 2 and 5
    g_LinkGroups[2] = 0x26;
    g_LinkGroups[5] = 0x26;

    out[1]->SetLimitThreshold(420);  // already 420
    for (int n : {1, 2, 5})
        EXPECT_EQ(out[n]->GetLimitChanged(), 0) << n;

    out[1]->SetLimitAttack(10);
    for (int n : {1, 2, 5}) {
        EXPECT_EQ(out[n]->GetLimitChanged(), 1) << n;
        EXPECT_EQ(out[n]->GetLimitAttack(), 10) << n;
        EXPECT_EQ(out[n]->GetLimitThreshold(), 420) << n;
        EXPECT_EQ(out[n]->GetLimitRelease(), 100) << n;
    }
    EXPECT_EQ(out[0]->GetLimitChanged(), 0);
}

TEST_F(OutDataTest, LevelBytesStampOnlyOnChange)
{
    g_bDeviceOnline = 1;
    CKTV_OutData &o = *out[0];
    // Writing the 100 a byte already holds leaves both group stamps clear; new values stamp.
    o.SetGroup33Byte2(100);
    o.SetGroup34Byte5(100);
    EXPECT_EQ(o.GetGroup33Changed(), 0);
    EXPECT_EQ(o.GetGroup34Changed(), 0);
    o.SetGroup33Byte2(55);
    o.SetGroup34Byte5(56);
    EXPECT_EQ(o.GetGroup33Changed(), 1);
    EXPECT_EQ(o.GetGroup34Changed(), 1);
    EXPECT_EQ(o.GetGroup33Byte2(), 55);
    EXPECT_EQ(o.GetGroup34Byte5(), 56);

    // The extra levels are in no item: setting one resends item 34 as it is.
    o.SetGroup34Stamp(0);
    o.SetExtra2(7);
    EXPECT_EQ(o.GetGroup34Changed(), 1);
    o.SendGroup34(false);
    EXPECT_EQ(ImageItem(0, 34), (Bytes8{100, 100, 100, 100, 100, 56, 100, 100}));
}

TEST_F(OutDataTest, OfflineEditsStampNothing)
{
    // Output 1 is linked so the check also covers copies: offline, neither the edited output nor
    // its partner is stamped.
    g_LinkGroups[0] = 1;
    g_LinkGroups[1] = 1;
    CKTV_OutData &o = *out[0];
    o.SetGain(100);
    o.SetPolarity(1);
    o.SetEqMode(1);
    o.SetDelay(10);
    o.SetOn(0);
    o.SetName("x");
    o.SetLimitThreshold(1);
    o.SetGroup33Byte0(1);
    o.SetGroup34Byte4(1);
    o.SetExtra0(1);
    for (int n : {0, 1}) {
        const CKTV_OutData &r = *out[n];
        EXPECT_EQ(r.GetBasicChanged() + r.GetNameChanged() + r.GetLimitChanged() + r.GetGroup33Changed() +
                      r.GetGroup34Changed(),
                  0)
            << n;
    }
}

TEST_F(OutDataTest, ResettingAllStampsLeavesTheName)
{
    g_bDeviceOnline = 1;
    CKTV_OutData &o = *out[0];
    o.SetName("N");
    o.SetGain(1);
    o.SetLimitRelease(3);
    o.SetGroup33Byte1(1);
    o.SetGroup34Byte4(1);
    o.SetLevelC(3);
    o.GetBand(3)->SetGainCode(300);
    // SetAllChanged(0) clears the basic, limit, group and level stamps and each band's, but the
    // pending name stamp survives.
    o.SetAllChanged(0);
    EXPECT_EQ(o.GetNameChanged(), 1);
    EXPECT_EQ(o.GetBasicChanged() + o.GetLimitChanged() + o.GetGroup33Changed() + o.GetGroup34Changed() +
                  o.GetLevelChanged(),
              0);
    EXPECT_EQ(o.GetBand(3)->GetChanged(), 0);
}

TEST_F(OutDataTest, GroupAltArrayGoesToLinkedOutputs)
{
    g_bDeviceOnline = 1;
    // LinkGroup34Alt copies the alternate array to output 6 in group 2 and stamps group 34 on both
    // outputs. Output 0, outside the group, stays clear.
    g_LinkGroups[3] = 2;
    g_LinkGroups[6] = 2;
    const std::uint8_t alt[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    out[3]->SetGroup34Alt(alt);
    out[3]->LinkGroup34Alt(123);
    EXPECT_EQ(out[6]->GetGroup34Alt(0), 9);
    EXPECT_EQ(out[6]->GetGroup34Alt(7), 2);
    EXPECT_EQ(out[6]->GetGroup34Changed(), 1);
    EXPECT_EQ(out[3]->GetGroup34Changed(), 1);
    EXPECT_EQ(out[0]->GetGroup34Changed(), 0);
}

TEST_F(OutDataTest, AuxiliaryLevels)
{
    // Channels 0, 2, 4 start with level A 1, channels 1, 3, 5 with level B 1, 6 and 7 as built.
    EXPECT_EQ(out[0]->GetLevelA(), 1);
    EXPECT_EQ(out[0]->GetZeroA(), 0);
    EXPECT_EQ(out[0]->GetLevelB(), 50);
    EXPECT_EQ(out[3]->GetLevelB(), 1);
    EXPECT_EQ(out[3]->GetZeroB(), 0);
    EXPECT_EQ(out[6]->GetLevelA(), 50);
    EXPECT_EQ(out[6]->GetZeroA(), 1);
    EXPECT_EQ(out[6]->GetMix0Text(), "0%");

    // After 6 and 7 are linked, SetMixZero0(0) lifts output 6's level A from zero to 1, and its
    // text reads 1%.
    g_LinkGroups[6] = 1;
    g_LinkGroups[7] = 1;
    out[6]->SetMixZero0(0);
    EXPECT_EQ(out[6]->GetLevelA(), 1);
    EXPECT_EQ(out[6]->GetMix0Text(), "1%");
    out[6]->SetLevelF(33);  // A, B and F follow to the linked output
    EXPECT_EQ(out[7]->GetLevelF(), 33);
    EXPECT_EQ(out[7]->GetLevelA(), 1);
    // Level D is not copied: setting it to 0 sets output 6's zero flag while output 7 keeps its
    // 40.
    out[6]->SetLevelD(0);
    EXPECT_EQ(out[6]->GetZeroD(), 1);
    EXPECT_EQ(out[7]->GetLevelD(), 40);
}

// ---- copies ---------------------------------------------------------------------------------------

TEST_F(OutDataTest, ChannelCopiesStampNothing)
{
    g_bDeviceOnline = 1;
    CKTV_OutData &src = *out[0];
    src.SetGain(250);
    src.SetDelay(77);
    src.SetEqMode(1);
    src.SetSpeakerType(1);
    src.SetGroup33Byte7(3);
    src.SetExtra3(4);
    src.SetLimitThreshold(11);
    src.GetBand(9)->SetGainCode(10);

    CKTV_OutData &dst = *out[1];
    // CopyChannelFrom copies gain, delay, mode, type, levels, limiter and bands without raising
    // any stamp.
    dst.CopyChannelFrom(src);
    EXPECT_EQ(dst.GetGain(), 250);
    EXPECT_EQ(dst.GetDelay(), 77);
    EXPECT_EQ(dst.GetEqMode(), 1);
    EXPECT_EQ(dst.GetBand(0)->GetShortLabel(), 1);
    EXPECT_EQ(dst.GetSpeakerType(), 1);
    EXPECT_EQ(dst.GetGroup33Byte7(), 3);
    EXPECT_EQ(dst.GetExtra(3), 4);
    EXPECT_EQ(dst.GetLimitThreshold(), 11);
    EXPECT_EQ(dst.GetBand(9)->GetGainCode(), 10);
    EXPECT_EQ(dst.GetBasicChanged() + dst.GetLimitChanged() + dst.GetGroup33Changed(), 0);

    CKTV_OutData &eq = *out[2];
    eq.SetGain(0);
    // The stamp is cleared so the check below sees only what CopyEqAndLimitFrom does. That copy
    // takes the bands and the limiter, while output 2's mute and zero delay stay.
    eq.SetBasicStamp(0);
    eq.CopyEqAndLimitFrom(src);
    EXPECT_EQ(eq.GetGain(), 0);
    EXPECT_EQ(eq.GetMuted(), 1);
    EXPECT_EQ(eq.GetLimitThreshold(), 11);
    EXPECT_EQ(eq.GetBand(9)->GetGainCode(), 10);
    EXPECT_EQ(eq.GetDelay(), 0);
    EXPECT_EQ(eq.GetBasicChanged(), 0);
}

// ---- elements, speaker type and texts ------------------------------------------------------------------

TEST_F(OutDataTest, ElementAccessStaysInsideTheSet)
{
    CKTV_OutData &o = *out[0];
    // Each output has 33 elements, valid indexes 0-32, and GetHpfIndex selects the high-pass
    // element.
    EXPECT_EQ(o.GetCount(), 33);
    EXPECT_NE(o.GetBand(32), nullptr);
    EXPECT_EQ(o.GetBand(33), nullptr);
    EXPECT_EQ(o.GetBand(-1), nullptr);
    EXPECT_EQ(o.GetBand(o.GetHpfIndex()), o.GetHpf());
    EXPECT_EQ(o.GetHpf()->GetType(), CFilter::kTypeHighPass);
    EXPECT_EQ(o.GetLpf()->GetType(), CFilter::kTypeLowPass);

    // A default-constructed record has no elements until InitEQ, so lookups and SendBand give
    // null.
    CKTV_OutData empty;
    EXPECT_EQ(empty.GetBand(0), nullptr);
    empty.SetSpeakerType(1);  // no elements yet: nothing to adjust
    EXPECT_EQ(empty.SendBand(0, 0), nullptr);
}

TEST_F(OutDataTest, SpeakerTypeChoosesTheHighPassDragMode)
{
    CKTV_OutData &o = *out[0];
    // Codes 1, 7, 13, 16 and 19 put the high-pass in drag mode 11, and every other code from 0 to
    // 24 gives 12. The low-pass stays at 12 for all codes.
    for (int code = 0; code <= 24; ++code) {
        o.SetSpeakerType(code);
        const bool tweeter = code == 1 || code == 7 || code == 13 || code == 16 || code == 19;
        EXPECT_EQ(o.GetHpf()->GetDragMode(), tweeter ? 11 : 12) << code;
        EXPECT_EQ(o.GetLpf()->GetDragMode(), 12);
    }
}

TEST_F(OutDataTest, EqBypassAndFlatFlag)
{
    CKTV_OutData &o = *out[0];
    // All bands start flat. A band gain clears the flat flag, and bypass sets it again.
    o.UpdateEqFlat();
    EXPECT_EQ(o.GetEqFlat(), 1);
    o.GetBand(2)->SetGainCode(150);
    o.UpdateEqFlat();
    EXPECT_EQ(o.GetEqFlat(), 0);
    o.SetEqBypass(1);
    o.UpdateEqFlat();
    EXPECT_EQ(o.GetEqFlat(), 1);
    // Under bypass, band 2 packs the flat gain word 600 rather than 150 + 400.
    o.SendBand(2, 2);
    EXPECT_EQ(ImageItem(0, 2)[2] | (ImageItem(0, 2)[3] << 8), 600);
    o.SetEqBypass(0);
    o.UpdateEqFlat();
    EXPECT_EQ(o.GetEqFlat(), 0);
}

TEST_F(OutDataTest, CurvesFollowThePlot)
{
    CKTV_OutData &o = *out[0];
    // A 600x240 plot puts the 0 dB line at y 130 and the frequency points 40 px in. Point 136
    // falls at about 1000 Hz: log10(1000 / 20) x 200 = 339.
    o.SetPlotRect(CRect{0, 0, 600, 240});
    EXPECT_EQ(o.GetZeroDbY(), 130);
    EXPECT_EQ(o.m_ptCurve[3].x, 6 + 40);  // 21.5 Hz: log10(21.5 / 20) x 200 = 6.3
    EXPECT_EQ(o.m_ptCurve[136].x, 339 + 40);
    for (int i = 0; i < kFreqPoints; ++i)
        EXPECT_FLOAT_EQ(o.m_ptCurveF[i].y, 130.0f) << i;  // every element flat: the 0 dB line

    o.GetBand(17)->SetGainCode(320);  // +12 dB at 1000 Hz
    // UpdateCurve refreshes the float curve. UpdateBandCurve(17) refreshes the integer curve,
    // which rises above the line at point 136 while point 0 stays within 1 px.
    o.UpdateCurve();
    EXPECT_LT(o.m_ptCurveF[136].y, 130.0f);
    o.UpdateBandCurve(17);
    EXPECT_LT(o.m_ptCurve[136].y, 130);
    EXPECT_NEAR(o.m_ptCurve[0].y, 130, 1);
}

TEST_F(OutDataTest, LayoutAloneThenAnUpdateGivesTheCurveOfSetPlotRect)
{
    // A graph lays every output out but sums only the curves it draws: the two steps must end
    // where SetPlotRect does, for a curve that is not flat and after the plot changed size.
    CKTV_OutData &summed = *out[0], &laidOut = *out[1];
    for (CKTV_OutData *o : {&summed, &laidOut}) {
        o->SetPlotRect(CRect{0, 0, 400, 120});
        o->GetBand(17)->SetGainCode(320);
        o->GetBand(4)->SetGainCode(80);
    }
    const CRect plot{0, 0, 600, 240};
    summed.SetPlotRect(plot);
    // SetPlotGeometry only redoes the layout (the zero line and markers); the summed curve catches
    // up at UpdateCurve.
    laidOut.SetPlotGeometry(plot);
    EXPECT_EQ(laidOut.GetZeroDbY(), summed.GetZeroDbY());
    EXPECT_EQ(laidOut.GetBand(17)->GetMarkerRect(), summed.GetBand(17)->GetMarkerRect());
    laidOut.UpdateCurve();
    for (int i = 0; i < kFreqPoints; ++i) {
        EXPECT_FLOAT_EQ(laidOut.m_ptCurveF[i].x, summed.m_ptCurveF[i].x) << i;
        EXPECT_FLOAT_EQ(laidOut.m_ptCurveF[i].y, summed.m_ptCurveF[i].y) << i;
    }
    EXPECT_LT(laidOut.m_ptCurveF[136].y, laidOut.GetZeroDbY());
}

TEST_F(OutDataTest, ReportTexts)
{
    // The language flag is saved and restored so that the other tests see it unchanged.
    const int savedLanguage = g_bChinese.load();
    g_bChinese = 0;
    CKTV_OutData &o = *out[0];

    struct GainCase {
        int code;
        const char *text;
    } gains[] = {{600, "0.0dB"}, {450, "-15.0dB"}, {1, "-59.9dB"}, {0, "-60.0dB"}};
    for (const GainCase &c : gains) {
        o.SetGain(c.code);
        EXPECT_EQ(o.GetGainText(), c.text) << c.code;
    }
    o.SetGain(450);
    o.SetMuted(1);
    EXPECT_EQ(o.GetGainText(), "-60.0dB");

    // The delay shows the milliseconds of its 1/48 ms code.
    struct DelayCase {
        int code;
        const char *text;
    } delays[] = {{0, "0.000ms"}, {1, "0.021ms"}, {119, "2.479ms"}, {120, "2.500ms"}, {121, "2.521ms"},
                  {480, "10.000ms"}, {960, "20.000ms"}};
    for (const DelayCase &c : delays) {
        o.SetDelay(c.code);
        EXPECT_EQ(o.GetDelayText(), c.text) << c.code;
    }

    struct LimitCase {
        int threshold, attack, release;
        const char *thresholdText, *attackText, *releaseText;
    } limits[] = {
        {420, 0, 0, "12.0dBu", "0.3ms", "Atk * 2"},
        {0, 6, 5, "-30.0dBu", "0.9ms", "Atk * 32"},
        {305, 7, 6, "0.5dBu", "1ms", ""},
        {300, 206, 4, "0.0dBu", "200ms", "Atk * 16"},
    };
    for (const LimitCase &c : limits) {
        o.SetLimitThreshold(c.threshold);
        o.SetLimitAttack(c.attack);
        o.SetLimitRelease(c.release);
        EXPECT_EQ(o.GetThresholdText(), c.thresholdText);
        EXPECT_EQ(o.GetAttackText(), c.attackText);
        EXPECT_EQ(o.GetReleaseText(), c.releaseText);
    }

    EXPECT_EQ(o.GetPolarityText(), "Pol+");
    o.SetPolarity(1);
    EXPECT_EQ(o.GetPolarityText(), "Pol-");
    g_bChinese = 1;
    EXPECT_EQ(o.GetPolarityText(), "反相");
    g_bChinese = 0;
    EXPECT_EQ(o.GetOnText(), "On");
    o.SetOn(0);
    EXPECT_EQ(o.GetOnText(), "OFF");

    // Switch bits 16: only bit 4 on.
    EXPECT_EQ(o.GetSwitchText(0), "OFF");
    EXPECT_EQ(o.GetSwitchText(4), "On");
    // The split shows level G and its complement: G = 30 gives 30%:70%.
    EXPECT_EQ(o.GetSplitText(), "50%:50%");
    o.SetLevelG(30);
    EXPECT_EQ(o.GetSplitText(), "30%:70%");
    EXPECT_EQ(o.GetMix2Text(), "50%");
    EXPECT_EQ(o.GetMix3Text(), "40%");
    EXPECT_EQ(o.GetMix4Text(), "80%");
    EXPECT_EQ(o.GetMixOnText0(), "ON");
    o.SetMixZero0(1);
    EXPECT_EQ(o.GetMixOnText0(), "OFF");
    EXPECT_EQ(o.GetMix0Text(), "0%");
    g_bChinese = savedLanguage;
}

} // namespace

namespace {

// The UI thread edits while the link worker takes stamps and writes items, as the scheduler does:
// whatever interleaving, the last edit reaches the image once the remaining stamps are taken.
TEST_F(OutDataTest, EditsRacingTheWorkerAreNeverLost)
{
    // Each branch of takeOne clears a stamp before packing. An edit landing after the clear
    // re-stamps and is packed on a later pass, whereas clearing after the send could erase an edit
    // the pack missed.
    g_bDeviceOnline = 1;
    CKTV_OutData &o = *out[5];
    std::atomic<bool> done{false};
    auto takeOne = [&o] {
        if (o.GetNameChanged()) {
            o.SetNameStamp(0);
            o.SendName();
        } else if (o.GetBasicChanged()) {
            o.SetBasicStamp(0);
            o.SendBasic(true);
        } else if (o.GetGroup33Changed()) {
            o.SetGroup33Stamp(0);
            o.SendGroup33(true);
        } else if (o.GetLimitChanged()) {
            o.SetLimitStamp(0);
            o.SendLimit(true);
        } else {
            return false;
        }
        return true;
    };
    // The worker spins until done and takes one pending stamp per call, in name, basic, group 33,
    // limit order.
    std::thread worker([&] {
        while (!done)
            takeOne();
    });
    // The names have distinct first letters, so the first name byte identifies the final name.
    const char *names[] = {"A", "BB", "CCC"};
    for (int i = 1; i <= 2000; ++i) {
        o.SetGain(i % 601);
        o.SetDelay(i % 961);
        o.SetGroup33Byte(i % 8, i & 0xFF);
        o.SetLimitRelease(i % 6);
        o.SetName(names[i % 3]);
    }
    done = true;
    worker.join();
    // Drains whatever stamps remain after the worker stops, so the image holds the last edits.
    while (takeOne()) {
    }

    const Bytes8 basic = ImageItem(5, 31);
    // Each item checked must match the record's final values, not any intermediate edit.
    EXPECT_EQ(basic[2] | (basic[3] << 8), o.GetGain());
    EXPECT_EQ(basic[4] | (basic[5] << 8), o.GetDelay());
    Bytes8 levels{};
    o.GetGroup33(levels.data());
    EXPECT_EQ(ImageItem(5, 33), levels);
    EXPECT_EQ(ImageItem(5, 35)[4], o.GetLimitRelease());
    EXPECT_EQ(ImageItem(5, 36)[0], static_cast<std::uint8_t>(o.GetName()[0]));
}

} // namespace

namespace {

// Arbitrary device bytes: unpacking never fails, and what it keeps is stable: packing the record
// and unpacking that block again changes nothing more.
TEST_F(OutDataTest, ArbitraryBlocksSettleAfterOneRoundTrip)
{
    // A fixed seed makes the 200 random blocks the same on every run.
    std::mt19937 rng(470);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> block(DeviceImage::kOutSize);
        for (auto &b : block)
            b = static_cast<std::uint8_t>(byte(rng));
        CKTV_OutData &o = *out[round % 8];
        o.LoadFromRecord(block);
        // The first pack's result is not checked. The second pack, of an already normalised block,
        // must succeed and reproduce that block exactly.
        o.FillRecord();
        const std::vector<std::uint8_t> once = Block(round % 8);
        o.LoadFromRecord(once);
        ASSERT_EQ(o.FillRecord(), TextFieldResult::Ok) << round;
        ASSERT_EQ(Block(round % 8), once) << round;
    }
}

} // namespace

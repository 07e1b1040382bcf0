/*
 * Checks the preset file codec for four file kinds, each starting with a length byte and a magic
 * string followed by fields at fixed offsets. Decoding refuses a short file or a wrong magic and
 * leaves the destination as it was. Decoding takes values as they stand; ClampSystemFields,
 * ClampOutputMap and ClampImageValues bring them into range as separate steps, and each leaves
 * in-range values alone. Further tests cover archive string length prefixes and the input source
 * fix-up. They also cover WriteFileBytes and ReadFilePrefix, including the mode, owner and group a
 * replaced file keeps and the refusal to replace a file whose owner cannot write it.
 */
#include "model/PresetFiles.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileImage PatternImage(std::uint8_t seed)
{
    FileImage img;
    // Each byte is the seed plus seven times its index, wrapping at 256. Images from different
    // seeds therefore differ at every offset, so a field decoded from the wrong place shows up as
    // a mismatch.
    for (std::size_t i = 0; i < img.size(); ++i)
        img[i] = static_cast<std::uint8_t>(seed + i * 7);
    return img;
}

std::unique_ptr<AllPresetsFileData> SampleAll()
{
    auto d = std::make_unique<AllPresetsFileData>();
    // Preset p uses seed p*31, which gives 0, 31, 62 and so on, so no two presets share a byte at
    // the same offset.
    for (int p = 0; p < kFileMachinePresets; ++p)
        d->presets[p] = PatternImage(static_cast<std::uint8_t>(p * 31));
    d->current = PatternImage(200);
    // The expression 0x0102 & 0x3F evaluates to 2. Every value here lies inside the ranges the
    // clamp test expects, since clamping this sample must leave its encoding unchanged.
    d->sys = {1, 2, 0x0102 & 0x3F, 2, 1, 3, 1, 0xFF, 55, 108, 30, 1, 7, 1, {3, 1, 7, 24, 0, 9, 19, 22}};
    return d;
}

OutputMapFileData SampleMap()
{
    OutputMapFileData d;
    d.speakerTypes = {1, 7, 3, 9, 19, 20, 22, 23};
    // Record n holds 20+n, n, n%3, 20000-n, 8 and 2, so a record or field read from the wrong
    // offset would not match.
    for (int n = 0; n < 8; ++n)
        d.crossovers[n] = {static_cast<std::uint16_t>(20 + n), static_cast<std::uint8_t>(n),
                           static_cast<std::uint8_t>(n % 3), static_cast<std::uint16_t>(20000 - n),
                           8, 2};
    return d;
}

TEST(PresetFileCodec, SizesAndLeadingBytes)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::size_t size;
        std::string_view magic;
    };
    // The sizes follow from the layouts. A 16-character magic, its length byte and one 4392-byte
    // image give 4409. A 20-byte header, seven images and 23 system bytes give 30787. A 12-byte
    // header, eight speaker types and eight 8-byte records give 84. A 10-byte header, a slot byte
    // and a 16-byte row give 27.
    const Case cases[] = {
        {EncodePresetFile(PatternImage(1)), 4409, "VRX5300_File_2.0"},
        {EncodeAllPresetsFile(*SampleAll()), 30787, "VRX5300_ALLFile_2.0"},
        {EncodeOutputMapFile(SampleMap()), 84, "VRX5300_Map"},
        {EncodeModeFile({2, {}}), 27, "Mode_File"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(c.bytes.size(), c.size) << c.magic;
        // Byte 0 holds the magic's length, so the magic itself starts at byte 1.
        EXPECT_EQ(c.bytes[0], c.magic.size());
        EXPECT_EQ(std::string(c.bytes.begin() + 1, c.bytes.begin() + 1 + c.magic.size()), c.magic);
    }
}

TEST(PresetFileCodec, FieldsLieAtTheirOffsets)
{
    const auto all = SampleAll();
    const auto bytes = EncodeAllPresetsFile(*all);
    // The first preset starts right after the 20-byte header. The current image follows the
    // presets at 20 + 6 × 4392 = 26372, and the system fields start where it ends, at 30764.
    EXPECT_EQ(bytes[20], all->presets[0][0]);
    EXPECT_EQ(bytes[26372], all->current[0]);
    EXPECT_EQ(bytes[30764], all->sys.inputSource);
    // The master volume is a little-endian word at offsets 30766 and 30767.
    EXPECT_EQ(bytes[30766] | (bytes[30767] << 8), all->sys.masterVolume);
    EXPECT_EQ(bytes[30770], all->sys.inputSourceAgain);
    EXPECT_EQ(bytes[30778], all->sys.masterOn);
    EXPECT_EQ(bytes[30779], all->sys.speakerTypes[0]);
    EXPECT_EQ(bytes[30786], all->sys.speakerTypes[7]);

    // The map file keeps slope before family.
    const auto map = EncodeOutputMapFile(SampleMap());
    // Records start after the 12-byte header and the eight speaker-type bytes, eight bytes each,
    // so output 3 begins at 20 + 24 = 44.
    const std::size_t out3 = 20 + 8 * 3;
    EXPECT_EQ(map[12], 1);
    EXPECT_EQ(map[out3] | (map[out3 + 1] << 8), 23);
    EXPECT_EQ(map[out3 + 2], 3);  // high-pass slope
    EXPECT_EQ(map[out3 + 3], 0);  // high-pass family
    EXPECT_EQ(map[out3 + 6], 8);  // low-pass slope
    EXPECT_EQ(map[out3 + 7], 2);  // low-pass family

    ModeFileData mode{3, {}};
    mode.row[0] = 0xAB;
    mode.row[15] = 0xCD;
    const auto m = EncodeModeFile(mode);
    // The slot byte sits right after the 10-byte header, and the 16-byte row fills bytes 11 to 26.
    EXPECT_EQ(m[10], 3);
    EXPECT_EQ(m[11], 0xAB);
    EXPECT_EQ(m[26], 0xCD);
}

TEST(PresetFileCodec, EncodeDecodeIsIdentity)
{
    FileImage img{};
    ASSERT_EQ(DecodePresetFile(EncodePresetFile(PatternImage(9)), img), PresetFileStatus::Ok);
    EXPECT_EQ(img, PatternImage(9));

    const auto all = SampleAll();
    auto back = std::make_unique<AllPresetsFileData>();
    ASSERT_EQ(DecodeAllPresetsFile(EncodeAllPresetsFile(*all), *back), PresetFileStatus::Ok);
    EXPECT_EQ(back->presets, all->presets);
    EXPECT_EQ(back->current, all->current);
    // Re-encoding the decoded data must reproduce the original bytes, which also covers the system
    // fields that are not compared one by one.
    EXPECT_EQ(EncodeAllPresetsFile(*back), EncodeAllPresetsFile(*all));

    OutputMapFileData map;
    ASSERT_EQ(DecodeOutputMapFile(EncodeOutputMapFile(SampleMap()), map), PresetFileStatus::Ok);
    EXPECT_EQ(map.speakerTypes, SampleMap().speakerTypes);
    EXPECT_EQ(map.crossovers, SampleMap().crossovers);

    ModeFileData mode;
    ModeFileData in{1, {}};
    in.row[4] = 77;
    ASSERT_EQ(DecodeModeFile(EncodeModeFile(in), mode), PresetFileStatus::Ok);
    EXPECT_EQ(mode.slot, 1);
    EXPECT_EQ(mode.row, in.row);
}

TEST(PresetFileCodec, ExtraTrailingBytesAreIgnored)
{
    auto bytes = EncodePresetFile(PatternImage(5));
    // A hundred bytes after a complete file are left unread and do not fail the decode.
    bytes.insert(bytes.end(), 100, 0xEE);
    FileImage img{};
    EXPECT_EQ(DecodePresetFile(bytes, img), PresetFileStatus::Ok);
    EXPECT_EQ(img, PatternImage(5));
}

// A file cut at any length is refused and leaves the destination untouched.
TEST(PresetFileCodec, EveryTruncationIsRefusedWithoutChange)
{
    const auto preset = EncodePresetFile(PatternImage(3));
    const auto all = EncodeAllPresetsFile(*SampleAll());
    const auto map = EncodeOutputMapFile(SampleMap());
    const auto mode = EncodeModeFile({2, {}});

    const FileImage sentinel = PatternImage(77);
    // Every prefix from 0 bytes up to one byte short of the full size is refused. The sentinel
    // image shows that nothing was written before the refusal.
    for (std::size_t n = 0; n < preset.size(); ++n) {
        FileImage img = sentinel;
        ASSERT_NE(DecodePresetFile(std::span(preset.data(), n), img), PresetFileStatus::Ok) << n;
        ASSERT_EQ(img, sentinel) << n;
    }
    auto allDst = std::make_unique<AllPresetsFileData>();
    allDst->current = sentinel;
    // The long file is cut at every length within 40 bytes of either end and at every 97th length
    // in between. This keeps the loop short while still covering the header and the last system
    // fields.
    for (std::size_t n = 0; n < all.size(); n += (n < 40 || n > all.size() - 40) ? 1 : 97) {
        ASSERT_NE(DecodeAllPresetsFile(std::span(all.data(), n), *allDst), PresetFileStatus::Ok) << n;
        ASSERT_EQ(allDst->current, sentinel) << n;
    }
    for (std::size_t n = 0; n < map.size(); ++n) {
        OutputMapFileData d;
        // The speaker types are filled with 0x42 so that any partial write before the failure
        // would show.
        d.speakerTypes.fill(0x42);
        ASSERT_NE(DecodeOutputMapFile(std::span(map.data(), n), d), PresetFileStatus::Ok) << n;
        ASSERT_EQ(d.speakerTypes[0], 0x42) << n;
    }
    for (std::size_t n = 0; n < mode.size(); ++n) {
        // Slot 9 is the sentinel: a decode that wrote the slot before failing would change it.
        ModeFileData d{9, {}};
        ASSERT_NE(DecodeModeFile(std::span(mode.data(), n), d), PresetFileStatus::Ok) << n;
        ASSERT_EQ(d.slot, 9) << n;
    }
}

TEST(PresetFileCodec, WrongMagicIsRefused)
{
    auto bytes = EncodePresetFile(PatternImage(3));
    FileImage img = PatternImage(1);
    // Bytes 1 up to the magic's length are each altered by flipping bit 0x20. For letters this
    // changes only their case, so the comparison must be case-sensitive.
    for (std::size_t i = 1; i <= kPresetFileMagic.size(); ++i) {
        auto bad = bytes;
        bad[i] ^= 0x20;  // one character differs (case included)
        EXPECT_EQ(DecodePresetFile(bad, img), PresetFileStatus::BadMagic) << i;
    }
    // The all-presets magic is not a preset magic, and a length prefix that does not match is wrong.
    EXPECT_EQ(DecodePresetFile(EncodeAllPresetsFile(*SampleAll()), img), PresetFileStatus::BadMagic);
    // Byte 0 is 16 for this magic. Setting it to 15 makes the recorded length disagree with the
    // magic even though every character is unchanged.
    bytes[0] = 15;
    EXPECT_EQ(DecodePresetFile(bytes, img), PresetFileStatus::BadMagic);
    // None of the refused decodes wrote to img.
    EXPECT_EQ(img, PatternImage(1));
}

// The codec takes values as they stand; the loaders clamp them. Only a mode slot without a row
// is refused.
TEST(PresetFileCodec, SystemValuesAndMapAreClampedIntoTheirRanges)
{
    // Each case spoils one system field, round-trips the data through the codec, and checks the
    // decoded value first unchanged and then clamped. The ranges seen here are master volume up to
    // 66 (the full word 0xFFFF included), input group up to 2, and input option and master on up
    // to 1. Noise seconds are held between 2 and 30, and an unknown speaker type is reset to 0.
    struct Case { const char *name; void (*spoil)(AllPresetsSystemFields &); int (*get)(const AllPresetsSystemFields &); int expected; };
    const Case cases[] = {
        {"master volume", [](auto &s) { s.masterVolume = 67; }, [](const auto &s) { return int(s.masterVolume); }, 66},
        {"master volume word", [](auto &s) { s.masterVolume = 0xFFFF; }, [](const auto &s) { return int(s.masterVolume); }, 66},
        {"input group", [](auto &s) { s.inputGroupByte = 3; }, [](const auto &s) { return int(s.inputGroupByte); }, 2},
        {"input option", [](auto &s) { s.inputOption = 2; }, [](const auto &s) { return int(s.inputOption); }, 1},
        {"master on", [](auto &s) { s.masterOn = 0xFF; }, [](const auto &s) { return int(s.masterOn); }, 1},
        {"noise seconds low", [](auto &s) { s.noiseParamSec = 1; }, [](const auto &s) { return int(s.noiseParamSec); }, 2},
        {"noise seconds high", [](auto &s) { s.noiseParamSec = 31; }, [](const auto &s) { return int(s.noiseParamSec); }, 30},
        {"speaker type", [](auto &s) { s.speakerTypes[5] = 25; }, [](const auto &s) { return int(s.speakerTypes[5]); }, 0},
        {"unclamped byte", [](auto &s) { s.noiseParam1 = 0xEE; }, [](const auto &s) { return int(s.noiseParam1); }, 0xEE},
    };
    // Clamping runs as its own step after a successful decode, so the re-encoded bytes still carry
    // the spoiled value.
    for (const auto &c : cases) {
        auto d = SampleAll();
        c.spoil(d->sys);
        auto dst = std::make_unique<AllPresetsFileData>();
        ASSERT_EQ(DecodeAllPresetsFile(EncodeAllPresetsFile(*d), *dst), PresetFileStatus::Ok) << c.name;
        EXPECT_EQ(EncodeAllPresetsFile(*dst), EncodeAllPresetsFile(*d)) << c.name;  // decoded as it stands
        ClampSystemFields(dst->sys);
        EXPECT_EQ(c.get(dst->sys), c.expected) << c.name;
        ClampSystemFields(dst->sys);  // clamping twice changes nothing more
        EXPECT_EQ(c.get(dst->sys), c.expected) << c.name;
    }
    // In-range values stay as they are.
    auto inRange = SampleAll();
    const auto before = EncodeAllPresetsFile(*inRange);
    ClampSystemFields(inRange->sys);
    EXPECT_EQ(EncodeAllPresetsFile(*inRange), before);

    // The map is damaged at both ends of its ranges. Frequencies are pulled to 20 or 20000, the
    // family to at most 2 and the slope to at most 8, and an unknown speaker type is reset to 0;
    // undamaged records must come back as they were.
    auto map = SampleMap();
    map.crossovers[2].hpFamily = 3;
    map.crossovers[3].lpSlope = 9;
    map.crossovers[7].lpFreq = 0;  // both ends of the range alike
    map.crossovers[6].hpFreq = 30000;
    map.speakerTypes[4] = 25;
    OutputMapFileData mapDst;
    ASSERT_EQ(DecodeOutputMapFile(EncodeOutputMapFile(map), mapDst), PresetFileStatus::Ok);
    ClampOutputMap(mapDst);
    auto expected = SampleMap();
    expected.crossovers[2].hpFamily = 2;
    expected.crossovers[3].lpSlope = 8;
    expected.crossovers[7].lpFreq = 20;
    expected.crossovers[6].hpFreq = 20000;
    expected.speakerTypes[4] = 0;
    EXPECT_EQ(mapDst.crossovers, expected.crossovers);
    EXPECT_EQ(mapDst.speakerTypes, expected.speakerTypes);

    // Slot 4 gives BadValue, and the destination keeps its slot of 1.
    ModeFileData modeDst{1, {}};
    EXPECT_EQ(DecodeModeFile(EncodeModeFile({4, {}}), modeDst), PresetFileStatus::BadValue);
    EXPECT_EQ(modeDst.slot, 1);
}

// Each value that reaches the device is clamped into its range; every other byte is kept.
TEST(PresetFileCodec, ImageValuesAreClampedAndTheRestKept)
{
    FileImage base = PatternImage(9);
    // The base is the pattern after one clamp, so every damage below starts from an image that is
    // already within range.
    ClampImageValues(base);
    FileImage again = base;
    ClampImageValues(again);
    EXPECT_EQ(again, base);  // an image within range is left as it is

    // Bytes that reach no range are kept: the name, the reserved bytes, the effect and microphone
    // blocks, names and limits of the records.
    const FileImage pattern = PatternImage(9);
    // Output records start at 0x7E8 and are 296 bytes long, which is 37 eight-byte entries. Music
    // records start at 0x128 and are 288 bytes long, which is 36 entries.
    const std::size_t out0 = 0x7E8, music0 = 0x128;
    for (std::size_t i : {std::size_t{0}, std::size_t{31}, std::size_t{0x20 + 77}, std::size_t{0xB8 + 100},
                          out0 + 36 * 8 + 3, out0 + 35 * 8, out0 + 33 * 8 + 5, music0 + 35 * 8 + 1})
        EXPECT_EQ(base[i], pattern[i]) << i;

    struct Damage { const char *what; std::size_t offset; std::uint16_t word; std::uint16_t expected; };
    const std::size_t out2 = out0 + 2 * 296, out7 = out0 + 7 * 296, music5 = music0 + 5 * 288;
    // Offsets count eight-byte entries within a record. Entries 0 to 30 are bands, with frequency,
    // gain and bandwidth words at +0, +2 and +4. Entry 31 of an output holds on and polarity, then
    // gain, then delay, then EQ mode and speaker type. Entry 32 holds the high-pass frequency, a
    // family byte at +2, the low-pass frequency at +4 and a slope byte at +7. Entry 35 holds the
    // link word at +6.
    const Damage damages[] = {
        {"output gain above 0 dB", out2 + 31 * 8 + 2, 601, 600},
        {"output delay above 20 ms", out2 + 31 * 8 + 4, 0xFFFF, 960},
        {"on and polarity", out2 + 31 * 8, 0x0507, 0x0101},
        {"eq mode and speaker type", out2 + 31 * 8 + 6, 0x1902, 0x0001},
        {"band frequency 0", out2 + 4 * 8, 0, 20},
        {"band frequency negative", out2 + 5 * 8, 0x8001, 20},
        {"band frequency above 20 kHz", music5 + 30 * 8, 20001, 20000},
        {"band gain word above +20 dB", out2 + 30 * 8 + 2, 801, 800},
        {"band gain word below -20 dB", out2 + 7 * 8 + 2, 399, 400},
        {"bandwidth beyond the Q table", music5 + 8 * 8 + 4, 296, 295},
        {"bandwidth negative", music5 + 9 * 8 + 4, 0xFFFF, 0},
        {"crossover frequency", out2 + 32 * 8 + 4, 20001, 20000},
        {"high-pass frequency below 20 Hz", out2 + 32 * 8, 10, 20},
        {"low-pass frequency 0", music5 + 32 * 8 + 4, 0, 20},
        {"crossover slope", music5 + 32 * 8 + 6, 0x0900, 0x0800},
        {"crossover family", out2 + 32 * 8 + 2, 0x0003, 0x0002},
        {"link group", out2 + 35 * 8 + 6, 0x000A, 0x000A},
        {"link mask without the output", out2 + 35 * 8 + 6, 0x0011, 0x0000},
        {"link mask with the output", out7 + 35 * 8 + 6, 0x0081, 0x0081},
    };
    // Each damage writes a little-endian word into a copy of the base, clamps it and checks the
    // word. It then restores those two bytes, so the whole image must equal the base again, which
    // shows the clamp moved nothing else. Frequency and bandwidth words are signed: 0x8001 and
    // 0xFFFF clamp up, to 20 and 0.
    for (const auto &d : damages) {
        FileImage image = base;
        image[d.offset] = static_cast<std::uint8_t>(d.word & 0xFF);
        image[d.offset + 1] = static_cast<std::uint8_t>(d.word >> 8);
        ClampImageValues(image);
        EXPECT_EQ(image[d.offset] | (image[d.offset + 1] << 8), d.expected) << d.what;
        image[d.offset] = base[d.offset];
        image[d.offset + 1] = base[d.offset + 1];
        EXPECT_EQ(image, base) << d.what;  // nothing else moved
    }
}

TEST(PresetFileCodec, ArchiveStringLengthPrefixes)
{
    // The lengths sit on both sides of each prefix change. Strings shorter than 255 take one
    // length byte, those up to 0xFFFD take three, and those from 0xFFFE take seven.
    for (std::size_t n : {0u, 254u, 255u, 0xFFFDu, 0xFFFEu, 70000u}) {
        const std::string text(n, 'x');
        std::vector<std::uint8_t> out;
        AppendArchiveString(out, text);
        const std::size_t prefix = n < 255 ? 1 : n < 0xFFFE ? 3 : 7;
        ASSERT_EQ(out.size(), prefix + n) << n;
        std::size_t pos = 0;
        std::string back;
        ASSERT_TRUE(ReadArchiveString(out, pos, back)) << n;
        EXPECT_EQ(back.size(), n);
        EXPECT_EQ(pos, out.size());
        // Dropping the last character leaves the recorded length running past the buffer, and
        // ReadArchiveString must report that as a failure.
        out.pop_back();
        pos = 0;
        EXPECT_FALSE(ReadArchiveString(out, pos, back)) << n;
    }
}

TEST(PresetFileCodec, InputSourceFixUpByLayout)
{
    struct Case { std::uint8_t source; int layout; std::uint8_t expected; };
    const Case cases[] = {
        {0, 0, 4}, {2, 0, 4}, {1, 0, 1}, {3, 0, 3},
        {0, 1, 4}, {2, 1, 2},
        {2, 2, 4}, {0, 2, 0},
        {2, 3, 2}, {0, 3, 0}, {0, 7, 0},
    };
    // With selection 4, sources 0 and 2 become 4 in layout 0, only source 0 does in layout 1, and
    // only source 2 does in layout 2. Layouts 3 and 7 keep the source, and sources 1 and 3 stay as
    // given.
    for (const auto &c : cases)
        EXPECT_EQ(FixUpInputSource(c.source, c.layout, 4), c.expected)
            << "source " << int(c.source) << " layout " << c.layout;
    EXPECT_EQ(FixUpInputSource(0, 0, 0x104), 4);  // the low byte of the selection
}

TEST(PresetFileCodec, FilesAreWrittenWholeAndReadBack)
{
    const std::filesystem::path dir = ScratchDir("preset_codec");
    const auto path = (dir / "one.qxds").string();
    const auto bytes = EncodePresetFile(PatternImage(11));
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    std::vector<std::uint8_t> back;
    // Asking for more bytes than the file holds still succeeds and returns the whole file.
    ASSERT_TRUE(ReadFilePrefix(path, kPresetFileBytes + 100, back));
    EXPECT_EQ(back, bytes) << "a shorter file: all of it";
    // A longer file gives only the bytes asked for.
    std::vector<std::uint8_t> head;
    ASSERT_TRUE(ReadFilePrefix(path, 10, head));
    EXPECT_EQ(head, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10));
    // A missing file, a folder and a FIFO (never waited on) fail without touching the output.
    const auto fifo = dir / "fifo.qxds";
    // Removing any FIFO already in the folder first lets mkfifo succeed, and the test depends on
    // mkfifo succeeding.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto &bad : {dir / "missing.qxds", dir, fifo})
        EXPECT_FALSE(ReadFilePrefix(bad.string(), kPresetFileBytes, back)) << bad;
    // back still holds the earlier read, which shows the three failures wrote nothing to it.
    EXPECT_EQ(back, bytes);
    // Writing into a folder that does not exist must fail.
    EXPECT_FALSE(WriteFileBytes((dir / "no" / "such" / "x.qxds").string(), bytes));
}

}  // namespace

namespace {

// A saved file takes the umask when it is new; a replaced one keeps its permission bits but never
// its set-id or sticky bits.
TEST(PresetFileCodec, SavedFilesTakeTheUmaskAndNeverSetIdBits)
{
    const std::filesystem::path dir = ScratchDir("preset_modes");
    const auto bytes = EncodePresetFile(PatternImage(4));
    auto modeOf = [](const std::filesystem::path &p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    };

    struct Case { mode_t umask; mode_t before; mode_t after; };  // before 0: a new file
    // A new file gets 0666 minus the umask bits, so 022 gives 0644, 077 gives 0600 and 002 gives
    // 0664. A replaced file keeps its permission bits whatever the umask, so 0664 survives umask
    // 077, but set-user-id 04000 and set-group-id 02000 are dropped.
    const Case cases[] = {
        {022, 0, 0644},
        {077, 0, 0600},
        {002, 0, 0664},
        {022, 04755, 0755},
        {022, 02640, 0640},
        {077, 0664, 0664},
    };
    int n = 0;
    for (const auto &c : cases) {
        const auto path = dir / ("f" + std::to_string(n++) + ".qxds");
        if (c.before != 0) {
            ASSERT_TRUE(WriteFileBytes(path.string(), bytes));
            ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        }
        // The umask is process-wide, so it is restored straight after the write and before any
        // assertion can return early.
        const mode_t saved = ::umask(c.umask);
        const bool written = WriteFileBytes(path.string(), bytes);
        ::umask(saved);
        ASSERT_TRUE(written);
        EXPECT_EQ(modeOf(path), c.after) << std::oct << "umask " << c.umask << " before " << c.before;
    }
    // Nothing but the saved files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), n);
}

// A saved-over file stays its owner's, with its group and mode; one its owner made read-only is
// not replaced, even by root, who could write it.
TEST(PresetFileCodec, ASavedOverFileKeepsOwnerGroupAndModeAndAReadOnlyOneIsKept)
{
    const std::filesystem::path dir = ScratchDir("preset_owners");
    const bool root = ::geteuid() == 0;
    const auto old = EncodePresetFile(PatternImage(1));
    const auto bytes = EncodePresetFile(PatternImage(2));

    struct Case { mode_t mode; bool replaced; };
    // The modes 0444, 0400 and 0040 lack the owner write bit and must not be replaced; 0040 lets
    // only the group read.
    const Case cases[] = {{0644, true}, {0640, true}, {0600, true}, {0444, false}, {0400, false}, {0040, false}};
    for (const auto &c : cases) {
        const auto path = dir / ("f" + std::to_string(c.mode) + ".qxds");
        ASSERT_TRUE(WriteFileBytes(path.string(), old));
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        // As root the file is another user's (an id no account has), who must keep it.
        if (root) {
            // Ids 4242 and 4243 come back unchanged only if saving over the file keeps its owner
            // and group.
            ASSERT_EQ(::chown(path.c_str(), 4242, 4243), 0);
        }
        struct stat was {};
        ASSERT_EQ(::stat(path.c_str(), &was), 0);

        // The write returns false for a kept file. In both outcomes the mode, owner and group must
        // match the stat taken before the write.
        EXPECT_EQ(WriteFileBytes(path.string(), bytes), c.replaced) << std::oct << c.mode;
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & 07777, c.mode);
        EXPECT_EQ(now.st_uid, was.st_uid) << std::oct << c.mode;
        EXPECT_EQ(now.st_gid, was.st_gid) << std::oct << c.mode;
        ::chmod(path.c_str(), 0600);  // so that the check can read it as any user
        std::vector<std::uint8_t> back;
        // Asking for 1 MiB, more than any of these files holds, returns the whole file.
        ASSERT_TRUE(ReadFilePrefix(path.string(), 1 << 20, back));
        EXPECT_EQ(back, c.replaced ? bytes : old) << std::oct << c.mode;
    }
    // Only the six named files remain, so neither a replacing write nor a refused one leaves any
    // other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              std::ssize(cases));
    // Without root every check above still runs. The skip records that ownership by another user
    // was not exercised.
    if (!root)
        GTEST_SKIP() << "the files belong to this user: only root can make them another's";
}

}  // namespace

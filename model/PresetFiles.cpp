/*
 * Encodes and decodes four PC file formats, each an archive-string magic followed by little-endian
 * fields, and moves their contents between those files, the process-wide device images and the
 * system globals. Encoding appends with Put8, Put16 and PutBytes into a vector reserved to the
 * format's size. Decoding walks the bytes with a bounds-checked Reader, fills a local copy and
 * hands it to the caller only after every field has been read. The Serialize operations pack the
 * record tree and copy the globals when storing. When loading they decode, then clamp with
 * ClampImageValues, ClampSystemFields or ClampOutputMap, and only then take the locks to commit.
 * Wherever both locks are taken, g_csLink comes before g_csImage.
 */
#include "model/PresetFiles.h"

#include "model/DataDefine.h"
#include "model/TextFields.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "platform/GlobalData.h"
#include "platform/RegularFile.h"
#include "platform/ViewServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void Put8(std::vector<std::uint8_t> &out, std::uint8_t v) { out.push_back(v); }

// Little-endian: 0x1234 appends 0x34 and then 0x12.
void Put16(std::vector<std::uint8_t> &out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Appends the bytes unchanged; a FileImage goes in as its exact 4392-byte array.
void PutBytes(std::vector<std::uint8_t> &out, std::span<const std::uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Sequential reader that refuses to run past the end of the file.
class Reader {
public:
    // Holds a view of the caller's bytes, not a copy, so those bytes must outlive the Reader;
    // reading starts at offset 0.
    explicit Reader(std::span<const std::uint8_t> in) : m_in(in) {}

    // Compares the leading archive string exactly, byte for byte, with the format's magic. Short
    // is reported both for a cut-off length prefix and for a string body that runs past the end.
    bool Magic(std::string_view expected, PresetFileStatus &status)
    {
        std::string text;
        if (!ReadArchiveString(m_in, m_pos, text)) {
            // A file too short for its own length prefix cannot carry the magic.
            status = PresetFileStatus::Short;
            return false;
        }
        if (text != expected) {
            status = PresetFileStatus::BadMagic;
            return false;
        }
        return true;
    }
    bool Byte(std::uint8_t &v)
    {
        // m_pos never passes m_in.size(), because every advance is checked first, so the
        // subtraction cannot wrap. Each read takes all its bytes or none, and leaves m_pos
        // unchanged when it fails.
        if (m_in.size() - m_pos < 1)
            return false;
        v = m_in[m_pos++];
        return true;
    }
    bool Word(std::uint16_t &v)
    {
        if (m_in.size() - m_pos < 2)
            return false;
        // Low byte first, the order Put16 writes.
        v = static_cast<std::uint16_t>(m_in[m_pos] | (m_in[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    // The destination's size sets how many bytes are taken, so passing a FileImage takes
    // kFileImageBytes.
    bool Bytes(std::span<std::uint8_t> dst)
    {
        if (m_in.size() - m_pos < dst.size())
            return false;
        std::memcpy(dst.data(), m_in.data() + m_pos, dst.size());
        m_pos += dst.size();
        return true;
    }

private:
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
};

// Codes 0 through kFileMaxSpeakerType (24) pass through; 25 or 255, for example, becomes 0.
std::uint8_t ClampSpeakerType(std::uint8_t t)
{
    return t <= kFileMaxSpeakerType ? t : 0;  // a code the program does not know: no speaker type
}

}  // namespace

// A 19-character magic is written as the byte 19 and then its characters. A 300-character text is
// written as FF 2C 01 and then the text. Lengths from 255 up take the 16-bit form, so that a
// one-byte length never equals the 0xFF escape; a 16-bit length never equals the 0xFFFF escape.
void AppendArchiveString(std::vector<std::uint8_t> &out, std::string_view text)
{
    const std::size_t n = text.size();
    if (n < 0xFF) {
        Put8(out, static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        Put8(out, 0xFF);
        Put16(out, static_cast<std::uint16_t>(n));
    } else {
        Put8(out, 0xFF);
        Put16(out, 0xFFFF);
        const auto n32 = static_cast<std::uint32_t>(n);
        for (int i = 0; i < 4; ++i)
            Put8(out, static_cast<std::uint8_t>(n32 >> (8 * i)));
    }
    out.insert(out.end(), text.begin(), text.end());
}

// Mirrors AppendArchiveString: 0xFF escapes to a 16-bit length, and a 16-bit 0xFFFF escapes again
// to a 32-bit length. On false, text is unchanged, but pos may already sit past the prefix bytes
// it consumed.
bool ReadArchiveString(std::span<const std::uint8_t> in, std::size_t &pos, std::string &text)
{
    auto left = [&] { return in.size() - pos; };
    // Checking pos against the size first keeps the unsigned subtraction in left() from wrapping.
    if (pos > in.size() || left() < 1)
        return false;
    std::size_t n = in[pos++];
    if (n == 0xFF) {
        if (left() < 2)
            return false;
        n = in[pos] | (in[pos + 1] << 8);
        pos += 2;
        if (n == 0xFFFF) {
            if (left() < 4)
                return false;
            n = static_cast<std::size_t>(in[pos]) | (static_cast<std::size_t>(in[pos + 1]) << 8) |
                (static_cast<std::size_t>(in[pos + 2]) << 16) |
                (static_cast<std::size_t>(in[pos + 3]) << 24);
            pos += 4;
        }
    }
    if (left() < n)
        return false;
    text.assign(reinterpret_cast<const char *>(in.data() + pos), n);
    pos += n;
    return true;
}

// Magic, then the image: 1 + 16 + 4392 = 4409 bytes, which is kPresetFileBytes.
std::vector<std::uint8_t> EncodePresetFile(const FileImage &current)
{
    std::vector<std::uint8_t> out;
    out.reserve(kPresetFileBytes);
    AppendArchiveString(out, kPresetFileMagic);
    PutBytes(out, current);
    return out;
}

// The field order must match DecodeAllPresetsFile exactly: six presets, the current image, then 15
// bytes of system values (masterVolume is the only word) and eight speaker types, 23 bytes in all
// after the images.
std::vector<std::uint8_t> EncodeAllPresetsFile(const AllPresetsFileData &d)
{
    std::vector<std::uint8_t> out;
    out.reserve(kAllPresetsFileBytes);
    AppendArchiveString(out, kAllPresetsFileMagic);
    for (const auto &image : d.presets)
        PutBytes(out, image);
    PutBytes(out, d.current);
    const auto &s = d.sys;
    Put8(out, s.inputSource);
    Put8(out, s.sys5Byte2);
    Put16(out, s.masterVolume);
    Put8(out, s.inputGroupByte);
    Put8(out, s.sys5Byte3);
    Put8(out, s.inputSourceAgain);
    Put8(out, s.inputOption);
    Put8(out, s.noiseGateOn);
    Put8(out, s.noiseParam1);
    Put8(out, s.noiseParamDb);
    Put8(out, s.noiseParamSec);
    Put8(out, s.altInputMode);
    Put8(out, s.sys5Byte5);
    Put8(out, s.masterOn);
    PutBytes(out, s.speakerTypes);
    return out;
}

// Eight speaker-type bytes, then eight 8-byte crossover records (high-pass word, slope, family,
// then low-pass word, slope, family): 72 bytes after the magic.
std::vector<std::uint8_t> EncodeOutputMapFile(const OutputMapFileData &d)
{
    std::vector<std::uint8_t> out;
    out.reserve(kOutputMapFileBytes);
    AppendArchiveString(out, kOutputMapFileMagic);
    PutBytes(out, d.speakerTypes);
    for (const auto &x : d.crossovers) {
        Put16(out, x.hpFreq);
        Put8(out, x.hpSlope);
        Put8(out, x.hpFamily);
        Put16(out, x.lpFreq);
        Put8(out, x.lpSlope);
        Put8(out, x.lpFamily);
    }
    return out;
}

// The slot byte, then the 16-byte row: 1 + 9 + 1 + 16 = 27 bytes.
std::vector<std::uint8_t> EncodeModeFile(const ModeFileData &d)
{
    std::vector<std::uint8_t> out;
    out.reserve(kModeFileBytes);
    AppendArchiveString(out, kModeFileMagic);
    Put8(out, d.slot);
    PutBytes(out, d.row);
    return out;
}

// current is assigned only after the whole image has been read. A longer input is accepted and its
// trailing bytes are ignored.
PresetFileStatus DecodePresetFile(std::span<const std::uint8_t> bytes, FileImage &current)
{
    Reader r(bytes);
    auto status = PresetFileStatus::Ok;
    if (!r.Magic(kPresetFileMagic, status))
        return status;
    FileImage image;
    if (!r.Bytes(image))
        return PresetFileStatus::Short;
    current = image;
    return PresetFileStatus::Ok;
}

PresetFileStatus DecodeAllPresetsFile(std::span<const std::uint8_t> bytes, AllPresetsFileData &data)
{
    Reader r(bytes);
    auto status = PresetFileStatus::Ok;
    if (!r.Magic(kAllPresetsFileMagic, status))
        return status;
    // Decoded into a local first: the caller's data changes only for a whole, valid file.
    auto d = std::make_unique<AllPresetsFileData>();
    // The seven images, about 30 KB, are held on the heap. Any image that runs short returns
    // before the caller's data is touched.
    for (auto &image : d->presets)
        if (!r.Bytes(image))
            return PresetFileStatus::Short;
    if (!r.Bytes(d->current))
        return PresetFileStatus::Short;
    auto &s = d->sys;
    // && stops at the first read that fails, so whole becomes false as soon as the bytes run out;
    // the fields read before that exist only in the local copy.
    const bool whole = r.Byte(s.inputSource) && r.Byte(s.sys5Byte2) && r.Word(s.masterVolume) &&
                       r.Byte(s.inputGroupByte) && r.Byte(s.sys5Byte3) && r.Byte(s.inputSourceAgain) &&
                       r.Byte(s.inputOption) && r.Byte(s.noiseGateOn) && r.Byte(s.noiseParam1) &&
                       r.Byte(s.noiseParamDb) && r.Byte(s.noiseParamSec) && r.Byte(s.altInputMode) &&
                       r.Byte(s.sys5Byte5) && r.Byte(s.masterOn) && r.Bytes(s.speakerTypes);
    if (!whole)
        return PresetFileStatus::Short;
    // Copies the whole structure at once, so the caller never sees part of a file.
    data = *d;
    return PresetFileStatus::Ok;
}

PresetFileStatus DecodeOutputMapFile(std::span<const std::uint8_t> bytes, OutputMapFileData &data)
{
    Reader r(bytes);
    auto status = PresetFileStatus::Ok;
    if (!r.Magic(kOutputMapFileMagic, status))
        return status;
    // Decoded into a local structure as well; data changes only after all eight crossover records
    // have been read.
    OutputMapFileData d;
    if (!r.Bytes(d.speakerTypes))
        return PresetFileStatus::Short;
    for (auto &x : d.crossovers) {
        // Each record is read in file order, which puts slope before family, the order
        // EncodeOutputMapFile writes.
        if (!(r.Word(x.hpFreq) && r.Byte(x.hpSlope) && r.Byte(x.hpFamily) && r.Word(x.lpFreq) &&
              r.Byte(x.lpSlope) && r.Byte(x.lpFamily)))
            return PresetFileStatus::Short;
    }
    data = d;
    return PresetFileStatus::Ok;
}

PresetFileStatus DecodeModeFile(std::span<const std::uint8_t> bytes, ModeFileData &data)
{
    Reader r(bytes);
    auto status = PresetFileStatus::Ok;
    if (!r.Magic(kModeFileMagic, status))
        return status;
    ModeFileData d;
    // A short file reports Short before the slot is checked, so BadValue means the file was whole
    // but its slot was out of range.
    if (!r.Byte(d.slot) || !r.Bytes(d.row))
        return PresetFileStatus::Short;
    // Slots 0..3 name a row; 4 or more refuses the file.
    if (d.slot >= kFileModeSlots)
        return PresetFileStatus::BadValue;
    data = d;
    return PresetFileStatus::Ok;
}

// With layout 1, source 0 and selectedInput 0x105, the result is 0x05, while source 2 stays 2.
// With layout 0, both 0 and 2 are replaced. Any layout outside 0..2 keeps the source.
std::uint8_t FixUpInputSource(std::uint8_t source, int layout, int selectedInput)
{
    bool replace = false;
    switch (layout) {
    case 0: replace = source == 0 || source == 2; break;
    case 1: replace = source == 0; break;
    case 2: replace = source == 2; break;
    default: break;
    }
    return replace ? static_cast<std::uint8_t>(selectedInput & 0xFF) : source;
}

// For example, masterVolume 70 becomes 66, noiseParamSec 0 becomes 2 and 40 becomes 30, and any
// nonzero inputOption or masterOn becomes 1. The other fields keep their bytes.
void ClampSystemFields(AllPresetsSystemFields &s)
{
    s.masterVolume = std::min<std::uint16_t>(s.masterVolume, kFileMaxMasterVolume);
    s.inputGroupByte = std::min<std::uint8_t>(s.inputGroupByte, kFileMaxInputGroup);
    s.inputOption = s.inputOption ? 1 : 0;
    s.masterOn = s.masterOn ? 1 : 0;
    s.noiseParamSec = std::clamp<std::uint8_t>(s.noiseParamSec, kFileMinNoiseSeconds, kFileMaxNoiseSeconds);
    for (auto &t : s.speakerTypes)
        t = ClampSpeakerType(t);
}

namespace {

// Item index of the crossover within each music-input block.
constexpr int kMusicCrossoverItem = 32;

int GetWord(const std::uint8_t *p) { return p[0] | (p[1] << 8); }
// Reads the word as signed, so 0xFFFF reads as −1 and clamps to the low end instead of the high
// end.
int GetSignedWord(const std::uint8_t *p) { return static_cast<std::int16_t>(GetWord(p)); }

// Little-endian, the inverse of GetWord; only the low 16 bits of v are kept.
void PutWord(std::uint8_t *p, int v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// One half of a crossover: frequency, family, slope. Both ends of the frequency range alike, so
// that the screen and the device agree on what the file brought.
void ClampCrossoverHalf(std::uint16_t &freq, std::uint8_t &family, std::uint8_t &slope)
{
    freq = std::clamp<std::uint16_t>(freq, kFreqMin, kFreqMax);
    // Family and slope are unsigned, so they need only an upper limit.
    family = std::min<std::uint8_t>(family, CFilter::kFamilyBessel);
    slope = std::min<std::uint8_t>(slope, CFilter::kSlopeOff);
}

// A band packet: the words are signed, as the device writes them.
void ClampBandPacket(std::uint8_t *p)
{
    // For example, a frequency word 0xFFFF reads as −1 and is rewritten as kFreqMin.
    PutWord(p, std::clamp(GetSignedWord(p), kFreqMin, kFreqMax));
    PutWord(p + 2, std::clamp(GetSignedWord(p + 2), kGainWordOffset, kGainWordOffset + kGainCodeMax));
    PutWord(p + 4, std::clamp(GetSignedWord(p + 4), 0, kBandwidthIndexMax));
}

// A crossover item: high-pass then low-pass, each a 16-bit frequency, family and slope.
void ClampCrossoverItem(std::uint8_t *p)
{
    // The first four bytes are the high-pass half and the next four the low-pass half. Within each
    // half the word sits at offset 0, the family at 2 and the slope at 3, which puts family before
    // slope, unlike MapCrossover.
    for (std::uint8_t *x : {p, p + 4}) {
        auto freq = static_cast<std::uint16_t>(GetWord(x));
        ClampCrossoverHalf(freq, x[2], x[3]);
        PutWord(x, freq);
    }
}

// An output's link byte: a group 0..10, or a member mask that holds the output's own bit.
std::uint8_t ClampLinkByte(std::uint8_t value, std::size_t output)
{
    // For output 3: 10 stays (a group), 0x18 stays (bit 3 set), and 0x11 becomes 0 (above 10 with
    // bit 3 clear).
    return value <= 10 || ((value >> output) & 1) ? value : 0;
}

}  // namespace

// Works in place on raw offsets. Each block starts at its offset plus n times the block size, and
// the items in a block are kItemSize bytes apart.
void ClampImageValues(FileImage &image, bool outputsOnly)
{
    auto item = [&image](std::size_t blockOffset, int k) {
        return image.data() + blockOffset + static_cast<std::size_t>(k) * DeviceImage::kItemSize;
    };
    // With outputsOnly the bound is 0, so no music-input block is touched.
    for (std::size_t n = 0; n < (outputsOnly ? 0 : DeviceImage::kMusicCount); ++n) {
        const std::size_t block = DeviceImage::kMusicOffset + n * DeviceImage::kMusicSize;
        for (int k = 0; k < CMusic_InData::kBands; ++k)
            ClampBandPacket(item(block, k));
        ClampCrossoverItem(item(block, kMusicCrossoverItem));
    }
    for (std::size_t n = 0; n < DeviceImage::kOutCount; ++n) {
        const std::size_t block = DeviceImage::kOutOffset + n * DeviceImage::kOutSize;
        for (int k = 0; k < CKTV_OutData::kBands; ++k)
            ClampBandPacket(item(block, k));
        std::uint8_t *basic = item(block, CKTV_OutData::kBasicItem);
        basic[0] = basic[0] ? 1 : 0;  // on
        basic[1] = basic[1] ? 1 : 0;  // polarity
        // Gain and delay words are unsigned here and need only an upper limit.
        PutWord(basic + 2, std::min(GetWord(basic + 2), CKTV_OutData::kGainMax));
        PutWord(basic + 4, std::min(GetWord(basic + 4), kDelayCodeMax));
        basic[6] = basic[6] ? 1 : 0;  // equaliser mode
        basic[7] = ClampSpeakerType(basic[7]);
        ClampCrossoverItem(item(block, CKTV_OutData::kCrossoverItem));
        std::uint8_t *limit = item(block, CKTV_OutData::kLimitItem);
        // Byte 6 of the limit item is the link byte, checked against this output's index n.
        limit[6] = ClampLinkByte(limit[6], n);
    }
}

// Applies the same limits as an image's crossovers to the map file's records.
void ClampOutputMap(OutputMapFileData &map)
{
    for (auto &t : map.speakerTypes)
        t = ClampSpeakerType(t);
    for (auto &x : map.crossovers) {
        // ClampCrossoverHalf takes family before slope, the reverse of the record's field order.
        ClampCrossoverHalf(x.hpFreq, x.hpFamily, x.hpSlope);
        ClampCrossoverHalf(x.lpFreq, x.lpFamily, x.lpSlope);
    }
}

bool ReadFilePrefix(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &bytes)
{
    // Opened without blocking: a FIFO waits for no writer, and a file whose reads would wait for
    // data (the kernel log) fails at once.
    return ReadRegularFilePrefix(path, maxBytes, bytes) == FileReadStatus::Ok;
}

bool WriteFileBytes(const std::string &path, std::span<const std::uint8_t> bytes)
{
    // A new file is created 0666 under the umask (and the folder's default ACL), like any saved
    // document. A file being replaced keeps its owner, group and permission bits, never its set-id
    // or sticky bits; one its owner made read-only is not replaced.
    const std::string_view data(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    // Any ReplaceStatus other than Ok reports failure.
    return ReplaceFile(path, data, ReplaceOptions{.newMode = 0666}) == ReplaceStatus::Ok;
}

// ---- the file operations over the tree and the images ------------------------------------------

namespace {

// A record name that no longer fits its item was left out of the file: say so, with no lock held.
void ReportNameFields(TextFieldResult names)
{
    // Any other result shows nothing.
    if (names == TextFieldResult::TooLong)
        ShowMessage(CharLenErrorText(), MB_OK, CharLenErrorCode());
}

// Copies kFileImageBytes, so each device image must hold at least that many bytes.
void CopyOut(const DeviceImage &src, FileImage &dst) { std::memcpy(dst.data(), src.data(), dst.size()); }
void CopyIn(const FileImage &src, DeviceImage &dst) { std::memcpy(dst.data(), src.data(), src.size()); }

}  // namespace

// Storing packs the tree into g_CurImage under g_csLink and copies that image under g_csImage. The
// encoding and any message box run after both locks are released.
int SerializePresetFile(CKTV_Data &tree, PresetArchive &ar)
{
    if (ar.IsStoring()) {
        FileImage image;
        TextFieldResult names;
        {
            std::lock_guard link(g_csLink);
            // The result is kept so that the too-long-name message can show once the locks are
            // gone.
            names = tree.FillImage();
            std::lock_guard lock(g_csImage);
            CopyOut(g_CurImage, image);
        }
        ar.bytes = EncodePresetFile(image);
        ReportNameFields(names);
        return 1;
    }

    FileImage image;
    // A refused file returns 0 before any lock is taken or any global is touched.
    if (DecodePresetFile(ar.bytes, image) != PresetFileStatus::Ok)
        return 0;
    // Clamped before the copy, so g_CurImage never holds an out-of-range value from the file.
    ClampImageValues(image);
    std::lock_guard link(g_csLink);
    {
        std::lock_guard lock(g_csImage);
        CopyIn(image, g_CurImage);
    }
    // Runs with g_csLink still held but g_csImage released; -1 is passed as it stands.
    tree.LoadFromImage(g_CurImage, -1);
    return 1;
}

int SerializeAllPresetsFile(CKTV_Data &tree, PresetArchive &ar)
{
    auto data = std::make_unique<AllPresetsFileData>();
    auto &s = data->sys;
    if (ar.IsStoring()) {
        // A unique_lock, so g_csLink can be released before encoding.
        std::unique_lock link(g_csLink);
        const TextFieldResult names = tree.FillImage();
        {
            std::lock_guard lock(g_csImage);
            for (int p = 0; p < kFileMachinePresets; ++p)
                CopyOut(g_MachinePresets[p], data->presets[p]);
            CopyOut(g_CurImage, data->current);
        }
        s.inputSource = g_nInputSource;
        s.sys5Byte2 = g_nSys5Byte2;
        // Read through int(...) and then narrowed to 16 bits.
        s.masterVolume = static_cast<std::uint16_t>(int(g_nMasterVolume));
        s.inputGroupByte = g_nInputGroupByte;
        s.sys5Byte3 = g_nSys5Byte3;
        // Written from the same global as inputSource, so both copies match in a saved file.
        s.inputSourceAgain = g_nInputSource;
        s.inputOption = g_nInputOption;
        s.noiseGateOn = g_nNoiseGateOn;
        s.noiseParam1 = g_nNoiseParam1;
        s.noiseParamDb = g_nNoiseParamDb;
        s.noiseParamSec = g_nNoiseParamSec;
        s.altInputMode = g_bAltInputMode;
        s.sys5Byte5 = g_nSys5Byte5;
        s.masterOn = g_bMasterOn;
        for (int n = 0; n < 8; ++n)
            s.speakerTypes[n] = g_SpeakerTypes[n];
        // Released before the encoding and the message box, which need none of the globals.
        link.unlock();
        ar.bytes = EncodeAllPresetsFile(*data);
        ReportNameFields(names);
        return 1;
    }

    // Every image is pushed to the device as it stands ("push all presets"), so each is clamped.
    if (DecodeAllPresetsFile(ar.bytes, *data) != PresetFileStatus::Ok)
        return 0;
    // outputsOnly leaves the machine presets' music-input blocks as they are, while the current
    // image is clamped whole.
    for (auto &image : data->presets)
        ClampImageValues(image, true);
    ClampImageValues(data->current);
    ClampSystemFields(s);
    std::lock_guard link(g_csLink);
    {
        std::lock_guard lock(g_csImage);
        for (int p = 0; p < kFileMachinePresets; ++p)
            CopyIn(data->presets[p], g_MachinePresets[p]);
        CopyIn(data->current, g_CurImage);
    }
    // s.inputSource is never committed: only inputSourceAgain reaches g_nInputSource.
    g_nSys5Byte2 = s.sys5Byte2;
    g_nMasterVolume = s.masterVolume;
    g_nInputGroupByte = s.inputGroupByte;
    g_nSys5Byte3 = s.sys5Byte3;
    g_nInputSource = s.inputSourceAgain;  // the second copy wins
    g_nInputOption = s.inputOption;
    g_nNoiseGateOn = s.noiseGateOn;
    g_nNoiseParam1 = s.noiseParam1;
    g_nNoiseParamDb = s.noiseParamDb;
    g_nNoiseParamSec = s.noiseParamSec;
    g_bAltInputMode = s.altInputMode;
    g_nSys5Byte5 = s.sys5Byte5;
    g_bMasterOn = s.masterOn;
    for (int n = 0; n < 8; ++n)
        g_SpeakerTypes[n] = s.speakerTypes[n];
    tree.LoadFromImage(g_CurImage, -1);
    // The fix-up runs after LoadFromImage, still under g_csLink. With layout 2 and source 2, the
    // input page's selection replaces it.
    g_nInputSource = FixUpInputSource(g_nInputSource, g_nInputLayout, g_nSelInput);
    return 1;
}

// Neither direction takes g_csImage: the map works on g_SpeakerTypes and g_CrossoverTable under
// g_csLink alone.
int SerializeOutputMapFile(CKTV_Data &tree, PresetArchive &ar)
{
    OutputMapFileData data;
    if (ar.IsStoring()) {
        std::lock_guard link(g_csLink);
        for (int n = 0; n < 8; ++n)
            data.speakerTypes[n] = g_SpeakerTypes[n];
        // The table is filled from the tree before it is copied, so the file carries the records'
        // crossovers.
        tree.FillCrossoverTable();
        for (int n = 0; n < 8; ++n) {
            const CrossoverRecord &x = g_CrossoverTable[n];
            // Brace order follows MapCrossover: frequency, slope and family for each half.
            data.crossovers[n] = {x.highFreq, x.highSlope, x.highFamily, x.lowFreq, x.lowSlope, x.lowFamily};
        }
        ar.bytes = EncodeOutputMapFile(data);
        return 1;
    }

    if (DecodeOutputMapFile(ar.bytes, data) != PresetFileStatus::Ok)
        return 0;
    // Clamped before the lock, so the table never receives an out-of-range value from the file.
    ClampOutputMap(data);
    std::lock_guard link(g_csLink);
    for (int n = 0; n < 8; ++n) {
        g_SpeakerTypes[n] = data.speakerTypes[n];
        const MapCrossover &m = data.crossovers[n];
        CrossoverRecord &x = g_CrossoverTable[n];
        x.highFreq = m.hpFreq;
        x.highSlope = m.hpSlope;
        x.highFamily = m.hpFamily;
        x.lowFreq = m.lpFreq;
        x.lowSlope = m.lpSlope;
        x.lowFamily = m.lpFamily;
    }
    return 1;
}

int SerializeModeFile(PresetArchive &ar)
{
    ModeFileData data;
    if (ar.IsStoring()) {
        std::lock_guard link(g_csLink);
        data.slot = g_nPresetSlot;
        // The device's slot byte addresses one of four rows; another value has no row to save.
        if (data.slot >= kFileModeSlots)
            return 0;
        for (std::size_t i = 0; i < kModeTableRowSize; ++i)
            data.row[i] = g_ModeTable[data.slot * kModeTableRowSize + i];
        ar.bytes = EncodeModeFile(data);
        return 1;
    }

    if (DecodeModeFile(ar.bytes, data) != PresetFileStatus::Ok)
        return 0;
    std::lock_guard link(g_csLink);
    // The loaded slot goes to g_nModeFileSlot, not g_nPresetSlot, and that slot's row is
    // overwritten. DecodeModeFile has already refused slots of 4 or more.
    g_nModeFileSlot = data.slot;
    for (std::size_t i = 0; i < kModeTableRowSize; ++i)
        g_ModeTable[data.slot * kModeTableRowSize + i] = data.row[i];
    return 1;
}

/*
 * Simulates a serial audio device for tests: bytes fed to Receive are framed, checked and turned
 * into Frame records, and each record is answered by Answer. Answer reads and writes a current
 * settings image, six preset images and small system tables, all guarded by m_mutex. The setter
 * methods arm one-shot or persistent faults such as silence, refusals, corrupted or split replies,
 * stray frames and dropped links. The getters let a test inspect logged requests, stage writes and
 * device state afterwards.
 */
#include "tests/sim/DeviceSim.h"

#include <algorithm>
#include <cstring>

namespace zksim {
namespace {

constexpr std::uint8_t kRead = 0xA2, kWrite = 0xA1, kAck = 0x51, kNak = 0x52, kData = 0x53;
constexpr std::uint8_t kNotice = 0x54;  // a frame the program has no use for
constexpr std::uint8_t kObjMic = 1, kObjEffect = 2, kObjMusic = 3, kObjOutput = 4, kObjSystem = 9;
constexpr std::size_t kMaxPayload = 400;

// Where one object's settings live in an image: offset and size bound writes, wholePayload is how
// many bytes a read returns, and ok marks a type and channel pair the device accepts.
struct BlockSpan {
    std::size_t offset = 0, size = 0, wholePayload = 0;
    bool ok = false;
};

// Effect reads return 96 bytes, but writes may fill all 152. A music channel c starts at 0x128 +
// 288c, so channel 2 starts at 872. Output channel 7 starts at 0x7E8 + 2072 = 4096.
BlockSpan Block(std::uint8_t type, std::uint8_t channel)
{
    switch (type) {
    case kObjMic: return {0xB8, 112, 112, channel == 0};
    case kObjEffect: return {0x20, 152, 96, true};
    case kObjMusic: return {0x128 + channel * 288u, 288, 288, channel < 6};
    case kObjOutput: return {0x7E8 + channel * 296u, 296, 296, channel < 8};
    default: return {};
    }
}

}  // namespace

// Layout: four header bytes, cmd, address 1, preset, type, channel, param, link, a zero byte, then
// the little-endian payload length. After that come the payload, an XOR of every byte from cmd to
// the end of the payload, and the trailer 0xAA. An empty payload gives a 16-byte frame.
Bytes BuildFrame(std::uint8_t cmd, std::uint8_t preset, std::uint8_t type, std::uint8_t channel,
                 std::uint8_t param, const Bytes &payload, std::uint8_t link)
{
    Bytes f{0x91, 0x91, 0x91, 0xEE, cmd, 1, preset, type, channel, param, link, 0,
            static_cast<std::uint8_t>(payload.size() & 0xFF),
            static_cast<std::uint8_t>(payload.size() >> 8)};
    f.insert(f.end(), payload.begin(), payload.end());
    std::uint8_t x = 0;
    for (std::size_t i = 4; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(x);
    f.push_back(0xAA);
    return f;
}

Device::Device() { FactoryDefaults(); }

// Names are copied without a terminator into zero-filled images. Status bytes 0..13 become 10..23,
// and byte 14 takes m_sys2[0], which is 1.
void Device::FactoryDefaults()
{
    m_current.fill(0);
    const char *defaultName = "Default";
    std::memcpy(m_current.data(), defaultName, std::strlen(defaultName));
    for (int p = 0; p < 6; ++p) {
        m_presets[p].fill(0);
        std::string name = "Preset" + std::to_string(p + 1);
        std::memcpy(m_presets[p].data(), name.data(), name.size());
    }
    m_sys2 = {1, 0, 0, 0, 0, 0, 0, 0};
    m_sys5 = {0, 0, 0, 60, 0, 0, 0, 60};
    m_speakers = {};
    m_modeTable = {};
    for (std::size_t i = 0; i < m_status.size(); ++i)
        m_status[i] = static_cast<std::uint8_t>(i < 14 ? 10 + i : m_sys2[0]);
    m_curPreset = 1;
}

// Drops any half-received frame so the next bytes are hunted for a fresh header.
void Device::ResetReceiver()
{
    std::lock_guard lock(m_mutex);
    m_rx.clear();
    m_headerRun = 0;
    m_inFrame = false;
}

// Parsing keeps state across calls, so a frame may arrive over several calls. Frames are answered
// only after the lock is released, because Answer takes m_mutex itself. The combined response
// keeps the chunks in order, uses the longest delay, and closes if any answer closed.
Response Device::Receive(const std::uint8_t *data, std::size_t n)
{
    std::vector<Frame> frames;
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t b = data[i];
            if (!m_inFrame) {
                // Three or more 0x91 bytes followed by 0xEE start a frame. Any other byte resets
                // the run.
                if (b == 0x91) {
                    ++m_headerRun;
                } else if (b == 0xEE && m_headerRun >= 3) {
                    m_inFrame = true;
                    m_rx = {0x91, 0x91, 0x91, 0xEE};
                    m_headerRun = 0;
                } else {
                    m_headerRun = 0;
                }
                continue;
            }
            m_rx.push_back(b);
            if (m_rx.size() < 14)
                continue;
            // Needs bytes 12 and 13 first. For example, a length of 0xFFFF from the false-start
            // noise exceeds the 400-byte limit, so those bytes are dropped and the real frame
            // behind them is found again.
            const std::size_t len = m_rx[12] | (m_rx[13] << 8);
            if (len > kMaxPayload) {  // not a frame of ours: hunt again
                m_inFrame = false;
                m_rx.clear();
                continue;
            }
            // A complete frame is the payload plus 14 header bytes plus checksum and trailer.
            if (m_rx.size() < len + 16)
                continue;
            m_inFrame = false;
            std::uint8_t x = 0;
            for (std::size_t k = 4; k < len + 14; ++k)
                x ^= m_rx[k];
            // Frames with a bad checksum or trailer are dropped without any reply.
            if (x == m_rx[len + 14] && m_rx[len + 15] == 0xAA) {
                Frame f;
                f.cmd = m_rx[4];
                f.addr = m_rx[5];
                f.preset = m_rx[6];
                f.type = m_rx[7];
                f.channel = m_rx[8];
                f.param = m_rx[9];
                f.link = m_rx[10];
                f.payload.assign(m_rx.begin() + 14, m_rx.begin() + 14 + len);
                f.raw = m_rx;
                frames.push_back(std::move(f));
            }
            m_rx.clear();
        }
    }
    Response out;
    for (const Frame &f : frames) {
        Response r = Answer(f);
        out.chunks.insert(out.chunks.end(), r.chunks.begin(), r.chunks.end());
        out.delayMs = std::max(out.delayMs, r.delayMs);
        out.close = out.close || r.close;
    }
    return out;
}

Bytes Device::Reply(const Frame &req, std::uint8_t cmd, const Bytes &payload) const
{
    return BuildFrame(cmd, req.preset, req.type, req.channel, req.param, payload);
}

Bytes Device::ReadBlock(const Frame &f) const
{
    const BlockSpan b = Block(f.type, f.channel);
    // Param 'w' reads the stored preset image without recalling it. Any other read uses the
    // current image.
    const Image &src = (f.param == 'w' && f.preset >= 1 && f.preset <= 6) ? m_presets[f.preset - 1]
                                                                          : m_current;
    return Bytes(src.begin() + b.offset, src.begin() + b.offset + b.wholePayload);
}

void Device::WriteBlock(const Frame &f)
{
    const BlockSpan b = Block(f.type, f.channel);
    // An 8-byte payload is treated as one item at slot param. For mic, param 13 lands at 0xB8 +
    // 104 and fits. Param 14 would overrun the 112-byte block and is ignored. Item writes always
    // go to the current image.
    if (f.payload.size() == 8 && b.wholePayload != 8) {  // one 8-byte item
        const std::size_t at = b.offset + f.param * 8u;
        if (at + 8 <= b.offset + b.size)
            std::copy(f.payload.begin(), f.payload.end(), m_current.begin() + at);
        return;
    }
    Image &dst = (f.preset >= 1 && f.preset <= 6) ? m_presets[f.preset - 1] : m_current;
    // Longer payloads are truncated to the block size, and shorter ones leave the rest of the
    // block untouched.
    const std::size_t n = std::min(f.payload.size(), b.size);
    std::copy(f.payload.begin(), f.payload.begin() + n, dst.begin() + b.offset);
}

// The request is logged with a timestamp before any fault applies, so silenced or refused requests
// are still counted. The checks run in a fixed order of precedence: refusal, then stage writes,
// then the firmware-needed mode, then system reads, block reads, block writes, system writes, and
// finally a Nak for anything else.
Response Device::Answer(const Frame &f)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(f);
    m_requests.back().at = std::chrono::steady_clock::now();
    Response r;
    r.delayMs = m_delayMs;
    // With CloseAfter(3), the third request sets close. Setting the counter to -1 makes it fire
    // once.
    if (m_closeAfter > 0 && --m_closeAfter == 0) {
        r.close = true;
        m_closeAfter = -1;
    }
    // A silent answer still carries the delay and any close flag.
    if (m_silent)
        return r;
    if (m_silenceNext > 0) {
        --m_silenceNext;
        return r;
    }

    Bytes reply;
    // Writes to system channels 0x36 to 0x3B or 0xFF count as stages and are recorded in order. An
    // armed failing stage fires once.
    const bool isStage = f.cmd == kWrite && f.type == kObjSystem &&
                         ((f.channel >= 0x36 && f.channel <= 0x3B) || f.channel == 0xFF);
    if (m_refuseNext > 0) {
        --m_refuseNext;
        reply = Reply(f, kNak, {});
    } else if (isStage) {
        m_stages.push_back(f.channel);
        if (m_failStage == f.channel) {
            m_failStage = -1;
            if (m_stageFault == StageFault::Ignore)
                return r;
            if (m_stageFault == StageFault::Close) {  // restarts without a word: the link drops
                r.close = true;
                return r;
            }
            reply = Reply(f, kNak, {});
        } else {
            reply = Reply(f, kAck, {});
        }
    } else if (f.cmd == kRead && m_needsFirmware) {
        reply = Reply(f, kData, {});
    } else if (f.cmd == kRead && f.type == kObjSystem) {
        Bytes p;
        switch (f.channel) {
        case 0xCC: p = {0}; break;
        case 4:
            p.assign(11, ' ');
            // The version is space-padded or cut to 11 bytes.
            std::copy_n(m_version.begin(), std::min<std::size_t>(11, m_version.size()), p.begin());
            break;
        case 3:
            // Each status read bumps byte 6, so a polled output level appears to move.
            if (m_moveOutputLevel)
                ++m_status[6];
            p.assign(m_status.begin(), m_status.end());
            break;
        case 0: {
            const Image &src = (f.preset >= 1 && f.preset <= 6) ? m_presets[f.preset - 1] : m_current;
            p.assign(src.begin(), src.begin() + 15);
            break;
        }
        case 2: p.assign(m_sys2.begin(), m_sys2.end()); break;
        case 5: p.assign(m_sys5.begin(), m_sys5.end()); break;
        case 6: p.assign(m_speakers.begin(), m_speakers.end()); break;
        case 52: p = {static_cast<std::uint8_t>(m_curPreset)}; break;
        case 64: p.assign(m_modeTable.begin(), m_modeTable.end()); break;
        default: break;
        }
        // Channels with no case produce an empty payload and so a Nak. Channel 0xCC always answers
        // one zero byte.
        reply = p.empty() ? Reply(f, kNak, {}) : Reply(f, kData, p);
    } else if (f.cmd == kRead && Block(f.type, f.channel).ok) {
        // A plain read naming machine preset n recalls it: it becomes the current preset.
        if (f.param != 'w' && f.preset >= 1 && f.preset <= 6 && f.preset != m_curPreset) {
            m_curPreset = f.preset;
            m_current = m_presets[f.preset - 1];
        }
        reply = Reply(f, kData, ReadBlock(f));
    } else if (f.cmd == kWrite && Block(f.type, f.channel).ok) {
        WriteBlock(f);
        reply = Reply(f, kAck, {});
    } else if (f.cmd == kWrite && f.type == kObjSystem) {
        const Bytes &p = f.payload;
        bool ok = true;
        switch (f.channel) {
        case 0: {
            Image &dst = (f.preset >= 1 && f.preset <= 6) ? m_presets[f.preset - 1] : m_current;
            // Clears 16 bytes but copies at most 15, so byte 15 always stays zero.
            std::fill_n(dst.begin(), 16, 0);
            std::copy_n(p.begin(), std::min<std::size_t>(15, p.size()), dst.begin());
            break;
        }
        case 2:
            std::copy_n(p.begin(), std::min<std::size_t>(8, p.size()), m_sys2.begin());
            // The status reports the input now playing.
            if (!m_keepPlayingInput)
                m_status[14] = m_sys2[0];
            break;
        case 5: std::copy_n(p.begin(), std::min<std::size_t>(8, p.size()), m_sys5.begin()); break;
        case 6: std::copy_n(p.begin(), std::min<std::size_t>(8, p.size()), m_speakers.begin()); break;
        case 52:
            // Selecting preset n copies its stored image over the current one.
            if (!p.empty() && p[0] >= 1 && p[0] <= 6) {
                m_curPreset = p[0];
                m_current = m_presets[p[0] - 1];
            } else if (!p.empty() && p[0] == 0) {
                m_curPreset = 0;  // no machine preset is current (it was deleted)
            } else {
                ok = false;
            }
            break;
        case 64: std::copy_n(p.begin(), std::min<std::size_t>(66, p.size()), m_modeTable.begin()); break;
        // Accepted and acknowledged with no effect.
        case 65: break;
        case 96:
            FactoryDefaults();
            ++m_factoryResets;
            break;
        default: ok = false; break;
        }
        reply = Reply(f, ok ? kAck : kNak, {});
    } else {
        reply = Reply(f, kNak, {});
    }

    // Replaces the real reply with a frame the program has no use for.
    if (m_ignorableNext > 0) {
        --m_ignorableNext;
        reply = BuildFrame(kNotice, 0, kObjSystem, 0, 0, {1, 2, 3});
    }
    // Flips the low bit of the checksum byte. It runs before the join and false-start steps, so
    // only this frame is damaged.
    if (m_corruptNext > 0) {
        --m_corruptNext;
        reply[reply.size() - 2] ^= 0x01;
    }
    if (m_joinNext > 0) {
        --m_joinNext;
        Bytes joined = BuildFrame(kNotice, 0, kObjSystem, 0, 0, {1, 2, 3});
        joined.insert(joined.end(), reply.begin(), reply.end());
        reply = std::move(joined);
    }
    if (m_falseStartNext > 0) {
        --m_falseStartNext;
        // Line noise that looks like a header: its length field announces 0xFFFF payload bytes.
        Bytes noisy = {0x91, 0x91, 0x91, 0xEE, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x01, 0xFF, 0xFF};
        noisy.insert(noisy.end(), reply.begin(), reply.end());
        reply = std::move(noisy);
    }
    // A 16-byte reply with m_split 5 goes out as chunks of 5, 5, 5 and 1 bytes.
    if (m_split > 0) {
        for (std::size_t at = 0; at < reply.size(); at += m_split)
            r.chunks.emplace_back(reply.begin() + at,
                                  reply.begin() + std::min(reply.size(), at + m_split));
    } else {
        r.chunks.push_back(std::move(reply));
    }
    return r;
}

void Device::SetSilent(bool silent) { std::lock_guard l(m_mutex); m_silent = silent; }
void Device::SilenceNext(int n) { std::lock_guard l(m_mutex); m_silenceNext = n; }
void Device::SetReplyDelay(int ms) { std::lock_guard l(m_mutex); m_delayMs = ms; }
void Device::RefuseNext(int n) { std::lock_guard l(m_mutex); m_refuseNext = n; }
void Device::CorruptNext(int n) { std::lock_guard l(m_mutex); m_corruptNext = n; }
void Device::SetSplit(std::size_t chunk) { std::lock_guard l(m_mutex); m_split = chunk; }
void Device::JoinNext(int n) { std::lock_guard l(m_mutex); m_joinNext = n; }
void Device::IgnorableNext(int n) { std::lock_guard l(m_mutex); m_ignorableNext = n; }
void Device::FalseStartNext(int n) { std::lock_guard l(m_mutex); m_falseStartNext = n; }
void Device::CloseAfter(int requests) { std::lock_guard l(m_mutex); m_closeAfter = requests; }
void Device::SetNeedsFirmware(bool on) { std::lock_guard l(m_mutex); m_needsFirmware = on; }
// Only one stage can be armed at a time. Arming another replaces the first.
void Device::FailStage(std::uint8_t stage, StageFault fault)
{
    std::lock_guard l(m_mutex);
    m_failStage = stage;
    m_stageFault = fault;
}

std::vector<Frame> Device::Requests() const { std::lock_guard l(m_mutex); return m_requests; }
std::size_t Device::RequestCount() const { std::lock_guard l(m_mutex); return m_requests.size(); }
void Device::ClearRequests() { std::lock_guard l(m_mutex); m_requests.clear(); }
Bytes Device::Stages() const { std::lock_guard l(m_mutex); return m_stages; }
Image Device::CurrentImage() const { std::lock_guard l(m_mutex); return m_current; }
// Presets are numbered 1 to 6. Other numbers make at() throw std::out_of_range.
Image Device::PresetImage(int preset) const
{
    std::lock_guard l(m_mutex);
    return m_presets.at(static_cast<std::size_t>(preset - 1));
}
void Device::SetCurrentImage(const Image &img) { std::lock_guard l(m_mutex); m_current = img; }
void Device::SetPresetImage(int preset, const Image &img)
{
    std::lock_guard l(m_mutex);
    m_presets.at(static_cast<std::size_t>(preset - 1)) = img;
}
void Device::SetVersion(const std::string &version) { std::lock_guard l(m_mutex); m_version = version; }
void Device::KeepPlayingInput(bool keep) { std::lock_guard l(m_mutex); m_keepPlayingInput = keep; }
void Device::MoveOutputLevel(bool move) { std::lock_guard l(m_mutex); m_moveOutputLevel = move; }
void Device::SetStatus(const std::array<std::uint8_t, 15> &status)
{
    std::lock_guard l(m_mutex);
    m_status = status;
}
// Id 2 and id 5 select their tables, and any other id selects the speaker table.
std::array<std::uint8_t, 8> Device::SysBlock(int id) const
{
    std::lock_guard l(m_mutex);
    return id == 2 ? m_sys2 : id == 5 ? m_sys5 : m_speakers;
}
void Device::SetSysBlock(int id, const std::array<std::uint8_t, 8> &values)
{
    std::lock_guard l(m_mutex);
    (id == 2 ? m_sys2 : id == 5 ? m_sys5 : m_speakers) = values;
}
int Device::CurrentPreset() const { std::lock_guard l(m_mutex); return m_curPreset; }
int Device::FactoryResets() const { std::lock_guard l(m_mutex); return m_factoryResets; }

}  // namespace zksim

#pragma once
// What the view watches in the device's status replies besides what every status notice carries
// (the reply's length, the input mode, the stamp; link/LinkMessages.h): the payload bytes that
// something on the screen shows, and how many notices a second at most their changes may bring.
// Whatever shows such bytes sets the watch while it is shown and clears it when it hides (the level
// page's meters: the output levels, at a meter's rate). A change of bytes that nothing watches
// wakes nobody; every reply is still stored in g_MeterLevels.
//
// Set on the UI thread, read by the reply parser on the worker; one atomic word, no lock.

#include <atomic>
#include <cstddef>
#include <cstdint>

class CStatusWatch {
public:
    // A set of payload bytes: bit i is byte i (0..14).
    using ByteSet = std::uint16_t;
    static constexpr ByteSet Bytes(std::size_t first, std::size_t count)
    {
        return first >= 16 || count == 0 ? ByteSet(0)
                                         : ByteSet(((1u << (count >= 16 - first ? 16 - first : count)) - 1u) << first);
    }

    struct Watch {
        ByteSet bytes = 0;
        // The most notices a second that changes of these bytes may bring; 0: one with every reply
        // that changes them.
        unsigned perSecond = 0;
    };

    void Set(ByteSet bytes, unsigned perSecond)
    {
        m_watch.store(std::uint32_t(bytes) | (std::uint32_t(perSecond > 0xFFFFu ? 0xFFFFu : perSecond) << 16));
    }
    void Clear() { m_watch.store(0); }
    Watch Get() const
    {
        const std::uint32_t w = m_watch.load();
        return Watch{ByteSet(w & 0xFFFFu), w >> 16};
    }

private:
    std::atomic<std::uint32_t> m_watch{0};
};

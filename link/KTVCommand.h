#pragma once
// The link's command object: the send queue that every part of the program fills, and the reply
// assembler and parser that empty it. Every operation runs while the caller holds g_csLink.

#include "protocol/SendData.h"
#include "link/SendDataQueue.h"
#include "link/StatusWatch.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IMessageTarget;

// Marks of the receive status block g_SerialRxState that the assembler and the serial transport share.
constexpr std::size_t kRxFrameWritten = 0;
constexpr std::size_t kRxFrameComplete = 1;
constexpr std::size_t kRxFrameRejected = 2;
constexpr std::size_t kRxHeaderSeen = 3;

// The frame buffer holds a frame from its 0xEE mark to its end byte.
constexpr std::size_t kRxFrameBufferSize = 400;
constexpr std::size_t kRxFrameOverhead = 13;  // mark, 10 header bytes, checksum, end
constexpr std::size_t kRxMaxPayload = kRxFrameBufferSize - kRxFrameOverhead;  // 387

class CKTVCommand {
public:
    CKTVCommand() = default;
    virtual ~CKTVCommand() = default;
    CKTVCommand(const CKTVCommand &) = delete;
    CKTVCommand &operator=(const CKTVCommand &) = delete;

    // The window that receives the parser's notices (the main view).
    void SetOwner(IMessageTarget *owner) { m_pOwner = owner; }
    IMessageTarget *GetOwner() const { return m_pOwner; }

    // ---- send queue -----------------------------------------------------------------------
    // Appends at the tail; the queue owns the item from now on. A null item is ignored.
    void Add(std::unique_ptr<CSendData> item);
    int GetCount() const { return m_queue.GetCount(); }
    // The head item, null when the queue is empty.
    CSendData *GetFront() const { return m_queue.GetFront(); }
    // Deletes the head and clears the receive status marks; nothing on an empty queue.
    void PopFront();
    // Deletes every item and resets the reply assembler.
    void RemoveAll();
    // The head is sent again from its first byte; nothing on an empty queue.
    void RewindFront();
    // Marks the head as refused by the device; nothing on an empty queue.
    void MarkFrontNaked();

    // Input-block writes (SYS_INPUT) added so far, and those that have left the queue (answered,
    // or dropped with the queue). Status notices are stamped with the second count
    // (link/LinkMessages.h); the UI thread reads both without the link lock.
    std::uint32_t InputWritesQueued() const { return m_inputWritesQueued.load(); }
    std::uint32_t InputWritesDone() const { return m_inputWritesDone.load(); }

    // What the view watches in the status replies besides what it acts on with every notice; set
    // without the link lock.
    CStatusWatch &StatusWatch() { return m_watch; }
    // The clock that paces the notices of watched bytes (steady_clock; a test may give its own,
    // before the link runs).
    using StatusClock = std::function<std::chrono::steady_clock::time_point()>;
    void SetStatusClock(StatusClock clock);

    // A status reply is posted to the view (WM_DEV_STATUS_RECEIVED) when it brings something the
    // view acts on, so that an idle link's polls wake the UI thread once:
    //  - the first reply after the queue was emptied (every link opening);
    //  - a reply whose length or input mode (byte 14) differs from the last posted one's, with the
    //    reply that brings it;
    //  - the first reply after an input write was answered (a new stamp), even when it says what the
    //    last one said: the view passed over the last one if it was asked for before that write,
    //    and must now follow the device's word, also where the device kept its input;
    //  - a reply that arrives while the view shows another input or group than when the last one
    //    was posted (a choice the view made without writing it, or a posted reply it has not
    //    followed);
    //  - a reply after a change of bytes of the status watch, at most once in each 1/perSecond of a
    //    second of the status clock, the first reply of such a span that comes after the change.
    //    A change since the last notice is always posted in a later span, so the last values reach
    //    the view when they stop changing, even where the view read newer ones with the last
    //    notice.

    // ---- reply assembler and parser ---------------------------------------------------------
    // The transports hand over what arrived; each returns the assembler's result: 1 when a frame
    // completed and was acknowledged, answered with data or ignored, 0 otherwise (no frame yet, a
    // rejected or refused frame, a reply dropped in the hello phase). Every complete frame of the
    // chunk is parsed; bytes after a frame are kept for the next one.
    //
    // One input report (report id, then 64 frame bytes); n is the number of bytes read. 1 when n is 0.
    int OnUsbReport(const HidReport &report, int n);
    int OnNetData(const std::uint8_t *data, int n);
    int OnSerialByte(std::uint8_t b);
    int Assemble(const std::uint8_t *data, int n);

    // Back to hunting for a header; a half-assembled frame is forgotten.
    void ResetParser();

    // 1 when the head item is the Wi-Fi module reset: WM_LINK_WIFI_RESET_DONE is posted to the view
    // (lParam = accepted) and on a refusal the item is removed.
    int NotifyMainWindow(int accepted);

    // Ends a firmware update whose last stage needs no answer: success tip, update bar to its end,
    // g_bUpdateFinished, WM_LINK_UPDATE_DONE (0x39), head removed.
    void FinishUpdate();

    // Refusals (0x52) parsed so far. A transport compares it around a read to see that the head it
    // sent was refused, and so rewound: it ends the step and the next step sends the head again.
    unsigned Refusals() const { return m_refusals; }

    // The assembler's state, for tests.
    bool IsAssembling() const { return m_inFrame != 0; }
    int GetHeaderRun() const { return m_headerRun; }

protected:
    // Clears the reply assembler's state; called by RemoveAll.
    virtual void ResetAssembler() { ResetParser(); }

private:
    int ParseFrame();
    int OnDataReply();
    int StoreBlock();
    int OnSystemReply();
    void OnStatusReply();
    void UpdateProgress();
    void Post(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

    CSendDataQueue m_queue;
    IMessageTarget *m_pOwner = nullptr;

    std::array<std::uint8_t, kRxFrameBufferSize> m_frame{};
    int m_framePos = 0;
    int m_expected = 0;
    int m_headerRun = 0;
    int m_inFrame = 0;
    int m_dataStageBegun = 0;
    unsigned m_refusals = 0;
    std::atomic<std::uint32_t> m_inputWritesQueued{0};
    std::atomic<std::uint32_t> m_inputWritesDone{0};
    // What the view acts on with every notice, as the last posted reply gave it.
    struct StatusActedOn {
        int length = 0;
        int mode = 0;
        std::uint32_t stamp = 0;
        int inputShown = 0;
        int groupShown = 0;
        bool operator==(const StatusActedOn &) const = default;
    };
    std::optional<StatusActedOn> m_lastStatusPosted;
    CStatusWatch m_watch;
    StatusClock m_statusClock;
    std::array<std::uint8_t, 15> m_lastStatusBytes{};  // the last reply's payload
    CStatusWatch::ByteSet m_changedSincePost = 0;      // bytes changed since the last notice
    std::int64_t m_lastPostSpan = -1;                   // the watch's span of the last notice
    // Header fields of the frame being parsed.
    int m_command = 0, m_preset = 0, m_objType = 0, m_channel = 0, m_param = 0, m_payloadLen = 0;
};

#include "platform/qt/WindowHolds.h"

#include "platform/qt/HoldQuestion.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

using namespace xserver;

namespace {

// Other clients' holds of one top-level window (see FollowHolds). The X server is asked once for the
// events read together, by whoever needs its answer first (a placing, a wait for the pointer's
// let-go, the crossings, focus changes and raw events that may tell of a hold's start or end), and
// its answer stands until the next event is read; while a hold is known or a let-go awaited, it is
// asked again 200 ms after its last answer, since a hold can end with no event to the window and no
// input after it (the pointer no longer over the window, the focus elsewhere, a grabber killed).
class HoldKeeper : public QAbstractNativeEventFilter {
public:
    HoldKeeper(QWidget &top, xcb_connection_t *c, std::function<void(bool)> moved)
        : m_top(&top), m_c(c), m_moved(std::move(moved))
    {
        m_poll.setSingleShot(true);
        m_poll.setInterval(kPollMs);
        m_poll.callOnTimeout([this] { Ask(); });
    }
    ~HoldKeeper() override { SelectOnRoot(m_c, kXiAllMasterDevices, kXiRawEvents, false); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!m_top || type != "xcb_generic_event_t")
            return false;
        m_answered = false;  // what the server said came before this event
        const xcb_window_t window = WindowOf(*m_top);
        if (!window)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            // A grab that begins or ends while the pointer is in the window tells it so (mode Grab
            // or Ungrab): a hold that began over the window (a window manager's move by the mouse,
            // also the one it takes over from the view's title drag; a grab taken over it).
            const auto *crossing = static_cast<const xcb_enter_notify_event_t *>(message);
            if (crossing->event != window)
                return false;
            if (crossing->mode == XCB_NOTIFY_MODE_GRAB)
                m_grabbedOver = true;
            else if (crossing->mode == XCB_NOTIFY_MODE_UNGRAB)
                m_grabbedOver = false;
            if (crossing->mode != XCB_NOTIFY_MODE_NORMAL || Watching())
                AskOnceRead();
            return false;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            // So does one of the keyboard where the window has the focus.
            const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
            if (focus->event == window && (focus->mode != XCB_NOTIFY_MODE_NORMAL || Watching()))
                AskOnceRead();
            return false;
        }
        case XCB_GE_GENERIC: {
            // A raw event of a master device while a hold is known: the holder may have let go.
            // Qt selects none of its own.
            const auto *ge = static_cast<const xcb_ge_generic_event_t *>(message);
            if (ge->extension != XInputOpcode(m_c) || ge->event_type > 31 || !(kXiRawEvents & (1u << ge->event_type)))
                return false;
            if (Watching())
                AskOnceRead();
            return true;
        }
        default:
            return false;
        }
    }

    // Whether the window is held by another client, or `moved` is on its way for a hold's end.
    bool Held()
    {
        if (!m_answered)
            Ask();
        return m_since || m_endTold;
    }

    void WhenLetGo(std::function<void()> then)
    {
        m_letGo = std::move(then);
        if (!m_answered)
            Ask();
        else
            Follow(m_last, false);
    }

private:
    static constexpr int kPollMs = 200;
    // Within a window manager's snap to an edge, or a motion it had not followed yet when asked,
    // in the server's pixels.
    static constexpr int kSnap = 32;

    bool Watching() const { return m_since || m_letGo; }

    // One question once the events read with this one are handled, unless one is answered by then.
    void AskOnceRead()
    {
        if (!std::exchange(m_askQueued, true))
            QMetaObject::invokeMethod(m_top, [this] {
                m_askQueued = false;
                if (!m_answered)
                    Ask();
            }, Qt::QueuedConnection);
    }

    // Asks the X server of other clients' holds, and follows a hold of the window's from the
    // first answer that finds one to the first that finds neither device held by another.
    void Ask()
    {
        const xcb_window_t window = m_top ? WindowOf(*m_top) : 0;
        if (!window) {
            // Its window is gone: nothing of it is held, and nothing waits.
            m_since.reset();
            m_grabbedOver = false;
            if (std::function<void()> then = std::exchange(m_letGo, {}); then && m_top)
                QMetaObject::invokeMethod(m_top, std::move(then), Qt::QueuedConnection);
            Watch(true);
            return;
        }
        const Holds now = HeldByOthers(m_c, window, !m_since);
        if (!now.pointer)
            m_grabbedOver = false;
        // A hold of the window's: the keyboard held where the window has the focus (a window
        // manager's keyboard move, a prompt over the window), or the pointer held where the window
        // is the one under it and the hold began over it (a crossing told of its grab) or holds no
        // button (a window manager's keyboard move or the move from its window menu, which tell
        // the window nothing). A button held elsewhere (on the desktop, which a window manager's
        // passive grab takes) is not, though the window is moved under it; nor a grab whose own
        // window is under the pointer (another program's menu over the window) or with the
        // pointer and the focus elsewhere.
        if (!m_since && ((now.keyboard && now.focused) ||
                         (now.pointer && (m_grabbedOver || !now.button) && UnderThePointer(m_c, window))))
            m_since = now;
        m_last = now;
        m_answered = true;
        Follow(now, true);
        if (m_since)
            m_held = now;
    }

    // Takes in an answer: at a hold's end, what waited for the pointer runs; where nothing
    // waited, `moved`, `dragged` where its holder moved the window by the pointer.
    void Follow(const Holds &now, bool answered)
    {
        const std::optional<Holds> ended = m_since && !now.Any() ? std::exchange(m_since, std::nullopt) : std::nullopt;
        if (m_letGo && !now.pointer) {
            QMetaObject::invokeMethod(m_top, std::exchange(m_letGo, {}), Qt::QueuedConnection);
        } else if (!m_letGo && ended) {
            const bool dragged = MovedByThePointer(*ended, m_held, now);
            m_endTold = true;
            QMetaObject::invokeMethod(m_top, [this, dragged] {
                m_endTold = false;
                m_moved(dragged);
            }, Qt::QueuedConnection);
        }
        Watch(answered);
    }

    // Whether the holder moved the window by the pointer, from the hold's first answer, its last
    // one before its end and the one that found its end: the window went, and the pointer went
    // its way (a window manager may keep the window short of the pointer at a monitor's edge:
    // xfwm4 by 347 pixels), and at the end the pointer is over the window (the window under the
    // pointer, as the server says) at about the point the last answer found under it. A pointer
    // that stayed while the window was moved under it, or was taken off the moved window or put
    // on another point of it as the hold ended, did not move it: another program did, under a
    // held pointer.
    bool MovedByThePointer(const Holds &first, const Holds &last, const Holds &end) const
    {
        const QPoint went = end.windowAt - first.windowAt;
        const QPoint lag = end.pointerAt - first.pointerAt - went;
        const QPoint slip = (end.pointerAt - end.windowAt) - (last.pointerAt - last.windowAt);
        if (went.isNull() || lag.manhattanLength() >= went.manhattanLength() || std::abs(slip.x()) > kSnap ||
            std::abs(slip.y()) > kSnap)
            return false;
        const xcb_window_t window = m_top ? WindowOf(*m_top) : 0;
        return window && UnderThePointer(m_c, window);
    }

    // While a hold is known or a let-go awaited: the raw events, and the question again 200 ms
    // after the last answer.
    void Watch(bool answered)
    {
        const bool watching = Watching();
        SelectOnRoot(m_c, kXiAllMasterDevices, kXiRawEvents, watching);
        if (!watching)
            m_poll.stop();
        else if (answered || !m_poll.isActive())
            m_poll.start();
    }

    QPointer<QWidget> m_top;
    xcb_connection_t *m_c;
    std::function<void(bool)> m_moved;
    std::optional<Holds> m_since;  // a hold of the window's, as the server first said it
    std::function<void()> m_letGo;  // what waits for the pointer to be let go
    Holds m_last;                   // the server's last answer
    Holds m_held;                   // the hold's last answer before the one that found its end
    bool m_answered = false;        // and no event was read since
    bool m_grabbedOver = false;     // a grab began while the pointer was in the window, and holds
    bool m_endTold = false;         // `moved` is on its way for a hold's end
    bool m_askQueued = false;       // a question waits for the events read together
    QTimer m_poll;
};
// The keeper of each top-level window that has one.
std::map<const QWidget *, HoldKeeper *> &Keepers()
{
    static std::map<const QWidget *, HoldKeeper *> keepers;
    return keepers;
}

HoldKeeper *KeeperOf(const QWidget &widget)
{
    const auto keeper = Keepers().find(widget.window());
    return keeper != Keepers().end() ? keeper->second : nullptr;
}

}  // namespace

void FollowHolds(QWidget &widget, std::function<void(bool dragged)> moved)
{
    xcb_connection_t *c = Connection();
    if (!c)
        return;
    // One for the window's life, with the application's.
    const QWidget *top = widget.window();
    auto *keeper = new HoldKeeper(*widget.window(), c, std::move(moved));
    Keepers()[top] = keeper;
    QCoreApplication::instance()->installNativeEventFilter(keeper);
    QObject::connect(widget.window(), &QObject::destroyed, QCoreApplication::instance(), [keeper, top] {
        QCoreApplication::instance()->removeNativeEventFilter(keeper);
        Keepers().erase(top);
        delete keeper;
    });
}

void WhenLetGo(QWidget &widget, std::function<void()> then)
{
    if (HoldKeeper *keeper = KeeperOf(widget))
        keeper->WhenLetGo(std::move(then));
    else
        QMetaObject::invokeMethod(widget.window(), std::move(then), Qt::QueuedConnection);
}

bool HeldByAnother(QWidget &widget)
{
    HoldKeeper *keeper = KeeperOf(widget);
    return keeper && keeper->Held();
}

bool PointerHeldByAnother(const QWidget &widget)
{
    xcb_connection_t *c = Connection();
    return c && WindowOf(widget) && PointerHeldByOthers(c);
}

#include "platform/qt/WindowMove.h"

#include "platform/qt/NativePlace.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <utility>

using namespace xserver;

namespace {

// _NET_WM_MOVERESIZE's directions.
constexpr uint32_t kMoveResizeMove = 8, kMoveResizeCancel = 11;

void SendMoveResize(xcb_connection_t *c, xcb_window_t window, xcb_window_t root, QPoint native, uint32_t direction)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = AtomsOf(c).moveResize;
    ev.data.data32[0] = uint32_t(native.x());
    ev.data.data32[1] = uint32_t(native.y());
    ev.data.data32[2] = direction;
    ev.data.data32[3] = XCB_BUTTON_INDEX_1;
    ev.data.data32[4] = 1;  // from an application
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
}

// The left button's release over one window, as the X server reports it from any pointer device
// (XInput 2: a device event of the extension, type ButtonRelease, button 1, on that window), and
// whether another client's grab of the pointer began or ended over the window before it: the
// crossing of mode Grab or Ungrab that the server sends the window then, in the core protocol or
// XInput 2's, whichever the window selected.
class ReleaseWatch : public QAbstractNativeEventFilter {
public:
    void Watch(xcb_connection_t *c, xcb_window_t window, xcb_window_t root, std::function<void(QPoint)> released)
    {
        if (!m_c)
            QCoreApplication::instance()->installNativeEventFilter(this);
        m_c = c;
        m_window = window;
        m_root = root;
        m_released = std::move(released);
        m_taken = false;
        m_watching = true;
        // A release over another window (a panel that a window manager keeps the window from)
        // comes to the root, where nothing else takes it, while one is looked for.
        if (!m_selected && XInputOpcode(c)) {
            SelectOnRoot(c, kXiAllDevices, kXiButtonRelease, true);
            m_selected = true;
        }
    }

    // The button came up: what came after it is not the move's.
    bool EndWatch()
    {
        m_watching = false;
        m_released = {};
        if (std::exchange(m_selected, false))
            SelectOnRoot(m_c, kXiAllDevices, kXiButtonRelease, false);
        return m_taken;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!m_watching || type != "xcb_generic_event_t")
            return false;
        const auto *generic = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = generic->response_type & 0x7f;
        if (kind == XCB_ENTER_NOTIFY || kind == XCB_LEAVE_NOTIFY) {
            const auto *crossing = static_cast<const xcb_enter_notify_event_t *>(message);
            if (crossing->event == m_window && (crossing->mode == XCB_NOTIFY_MODE_GRAB || crossing->mode == XCB_NOTIFY_MODE_UNGRAB))
                m_taken = true;
            return false;
        }
        if (kind != XCB_GE_GENERIC || !XInputOpcode(m_c))
            return false;
        const auto *event = static_cast<const xcb_ge_generic_event_t *>(message);
        constexpr uint16_t kButtonRelease = 5, kEnter = 7, kLeave = 8;
        constexpr uint8_t kXiModeGrab = 1, kXiModeUngrab = 2;
        if (event->extension != XInputOpcode(m_c))
            return false;
        // The button (detail) or the crossing's mode, and the window the event is reported to,
        // within its first 32 bytes, and where on the root it came up (16.16 fixed point), past the
        // 4 bytes of the sequence number that xcb puts after those.
        const auto *bytes = static_cast<const unsigned char *>(message);
        uint32_t window = 0;
        int32_t rootX = 0, rootY = 0;
        std::memcpy(&window, bytes + 24, 4);
        std::memcpy(&rootX, bytes + 36, 4);
        std::memcpy(&rootY, bytes + 40, 4);
        if (event->event_type == kEnter || event->event_type == kLeave) {
            const uint8_t mode = bytes[18];
            if (window == m_window && (mode == kXiModeGrab || mode == kXiModeUngrab))
                m_taken = true;
            return false;
        }
        if (event->event_type != kButtonRelease || !m_released)
            return false;
        uint32_t button = 0;
        std::memcpy(&button, bytes + 16, 4);
        // At once, before the events read with it: a motion with no button held that comes right
        // behind it in one read (a busy machine) must not reach the window first, as a drop whose
        // release went elsewhere.
        if (button == XCB_BUTTON_INDEX_1 && (window == m_window || window == m_root)) {
            std::function<void(QPoint)> released = std::exchange(m_released, {});
            EndWatch();
            released(QPoint(rootX >> 16, rootY >> 16));
        }
        return false;
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    std::function<void(QPoint)> m_released;
    bool m_watching = false;  // from the hand-over to the button's release
    bool m_selected = false;  // the release selected on the root window
    bool m_taken = false;  // another client's grab began or ended over the window meanwhile
};

ReleaseWatch &TheReleaseWatch()
{
    static ReleaseWatch watch;
    return watch;
}

}  // namespace

bool HandMoveToWindowManager(QWidget &widget, QPointF inClient, bool putUnderPointer, std::function<void(QPoint)> released)
{
    QWidget &top = *widget.window();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QWindow *handle = top.windowHandle();
        return handle && handle->startSystemMove();
    }
    xcb_connection_t *c = Connection();
    const xcb_window_t window = WindowOf(top);
    if (!c || !window)
        return false;
    const auto hintsAsked = AskSizeHints(c, window);
    const auto pointerAsked = xcb_query_pointer(c, window);
    const std::optional<NativePlace> place = QueryPlace(c, window);
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerAsked, nullptr));
    const int logicalWidth = top.minimumWidth() > 0 ? top.minimumWidth() : top.width();
    if (!place || !pointer || logicalWidth <= 0 || !WindowManagerSupports(c, place->root, AtomsOf(c).moveResize)) {
        xcb_discard_reply(c, hintsAsked.sequence);
        return false;
    }
    TheReleaseWatch().Watch(c, window, place->root, std::move(released));
    // The press point where the window stands is the grip; or the pointer, the press point put
    // under it first. The pointer is read once for both: a window manager may move the pointer to
    // the grip (kwin does), and the window's place must agree with it.
    const qreal offset = qreal(place->client.width()) / logicalWidth;
    QPoint grip = place->client.topLeft() + (inClient * offset).toPoint();
    if (putUnderPointer) {
        grip = QPoint(pointer->root_x, pointer->root_y);
        PlaceNativeClient(c, window, *place, QRect(grip - (inClient * offset).toPoint(), place->client.size()), hintsAsked);
    } else {
        xcb_discard_reply(c, hintsAsked.sequence);
    }
    // The window manager grabs the pointer for the move: the press's grab must go first.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    SendMoveResize(c, window, place->root, grip, kMoveResizeMove);
    return true;
}

bool PointerTakenForTheMove()
{
    return TheReleaseWatch().EndWatch();
}

void CancelWindowManagerMove(QWidget &widget)
{
    xcb_connection_t *c = Connection();
    const xcb_window_t window = WindowOf(widget);
    if (!c || !window)
        return;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return;
    SendMoveResize(c, window, tree->root, QPoint(), kMoveResizeCancel);
    // A window manager that takes no cancel (icewm, xfwm4) ends a move at a button's release on the
    // root window, where it takes its events: one, right behind the cancel, ends the move it would
    // start from the request it read late. One whose move ended, or that took the cancel, has no
    // move for it to end.
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, tree->root), nullptr));
    xcb_button_release_event_t release{};
    release.response_type = XCB_BUTTON_RELEASE;
    release.detail = XCB_BUTTON_INDEX_1;
    release.time = XCB_CURRENT_TIME;
    release.root = tree->root;
    release.event = tree->root;
    if (pointer) {
        release.root_x = release.event_x = pointer->root_x;
        release.root_y = release.event_y = pointer->root_y;
    }
    release.state = XCB_BUTTON_MASK_1;
    release.same_screen = 1;
    xcb_send_event(c, 1, tree->root, XCB_EVENT_MASK_BUTTON_RELEASE, reinterpret_cast<const char *>(&release));
    xcb_flush(c);
}

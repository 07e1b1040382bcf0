#include "platform/qt/WindowPlace.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct FreeReply {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// The X server of the application's windows; null on other platforms.
xcb_connection_t *X11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atoms these functions use, interned once for the application's connection (all requests
// first, then their replies: one round trip).
struct Atoms {
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t supportingCheck = XCB_ATOM_NONE;
    xcb_atom_t moveResize = XCB_ATOM_NONE;
};

const Atoms &AtomsOf(xcb_connection_t *c)
{
    static xcb_connection_t *of = nullptr;
    static Atoms atoms;
    if (of == c)
        return atoms;
    of = c;
    static const char *const names[] = {"_NET_FRAME_EXTENTS", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_MOVERESIZE"};
    xcb_atom_t *const into[] = {&atoms.frameExtents, &atoms.supported, &atoms.supportingCheck, &atoms.moveResize};
    constexpr int n = int(std::size(names));
    xcb_intern_atom_cookie_t cookies[n];
    for (int i = 0; i < n; ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
    for (int i = 0; i < n; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        *into[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

// The one window a property names (a WINDOW property of format 32); 0 for none.
xcb_window_t WindowProperty(const xcb_get_property_reply_t *r)
{
    if (!r || r->format != 32 || r->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(r) < 4)
        return 0;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(r));
}

xcb_get_property_cookie_t AskCheckWindow(xcb_connection_t *c, xcb_window_t window)
{
    return xcb_get_property(c, 0, window, AtomsOf(c).supportingCheck, XCB_ATOM_WINDOW, 0, 1);
}

// Whether an EWMH window manager runs: the root's _NET_SUPPORTING_WM_CHECK names a window that is
// there and names itself. A window manager that was killed leaves the root's properties behind.
bool WindowManagerRuns(xcb_connection_t *c, xcb_get_property_cookie_t rootCheck)
{
    Reply<xcb_get_property_reply_t> named(xcb_get_property_reply(c, rootCheck, nullptr));
    const xcb_window_t check = WindowProperty(named.get());
    if (!check)
        return false;
    // A window that is gone gives an error, not a reply.
    Reply<xcb_get_property_reply_t> own(xcb_get_property_reply(c, AskCheckWindow(c, check), nullptr));
    return WindowProperty(own.get()) == check;
}

// The X window of a top-level widget that has one; 0 before its window is made (asking for it
// would make one).
xcb_window_t XWindowOf(const QWidget &widget)
{
    const QWidget *top = widget.window();
    const QWindow *handle = top->testAttribute(Qt::WA_WState_Created) ? top->windowHandle() : nullptr;
    return handle ? xcb_window_t(handle->winId()) : 0;
}

// Qt's global coordinates are the X server's pixels divided by the screen's scale, counted from
// the screen's top left corner, which both share.
QPoint FromNative(QPoint native, const QScreen *screen)
{
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    return origin + (QPointF(native - origin) / ratio).toPoint();
}

// The client area of an X window in the server's pixels, and its frame: the extents a running
// window manager states (_NET_FRAME_EXTENTS, top and bottom as they are), else the window it was
// put into, border included, else none. Nothing when the window is gone.
struct NativePlace {
    QRect client;
    QMargins frame;
    xcb_window_t root = 0;
    bool framed = false;  // put into a window manager's frame
    int frameBorder = 0;  // the X border of the frame's window, part of `frame`
    bool frameKnown = true;  // false while the window manager is still making its frame
};

std::optional<NativePlace> QueryPlace(xcb_connection_t *c, xcb_window_t window)
{
    const Atoms &atoms = AtomsOf(c);
    const auto geometryAsked = xcb_get_geometry(c, window);
    const auto treeAsked = xcb_query_tree(c, window);
    const auto extentsAsked = xcb_get_property(c, 0, window, atoms.frameExtents, XCB_ATOM_CARDINAL, 0, 4);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryAsked, nullptr));
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeAsked, nullptr));
    Reply<xcb_get_property_reply_t> stated(xcb_get_property_reply(c, extentsAsked, nullptr));
    if (!geometry || !tree)
        return std::nullopt;
    const auto translateAsked = xcb_translate_coordinates(c, window, geometry->root, 0, 0);
    const bool framed = tree->parent != geometry->root;
    const bool extents = framed && stated && stated->format == 32 && xcb_get_property_value_length(stated.get()) == 16;
    std::optional<xcb_get_property_cookie_t> rootCheck;
    if (extents)
        rootCheck = AskCheckWindow(c, geometry->root);
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, translateAsked, nullptr));
    if (!origin)
        return std::nullopt;
    NativePlace place;
    place.root = geometry->root;
    place.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    place.framed = framed;
    if (!framed)
        return place;  // no window manager frames it (none runs, or the one that did has gone)
    // Extents left behind by a window manager that has gone say nothing of the frame now.
    if (extents && WindowManagerRuns(c, *rootCheck)) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(stated.get()));
        // Left, right, top, bottom.
        place.frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        return place;
    }
    // The frame is the window's ancestor on the root, its X border included: a window's position
    // is its border's outer corner, and a frame is placed by that corner (twm's frames have a
    // border of 2 pixels). The window's place inside it is one answer of the server's: the window
    // manager may move the frame between two questions (it does, as it takes in the moves of a
    // drag the program makes itself).
    xcb_window_t at = tree->parent;
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> up(xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr));
        if (!up || up->parent == XCB_WINDOW_NONE)
            break;
        if (up->parent == up->root) {
            const auto insideAsked = xcb_translate_coordinates(c, window, at, 0, 0);
            Reply<xcb_get_geometry_reply_t> outer(xcb_get_geometry_reply(c, xcb_get_geometry(c, at), nullptr));
            Reply<xcb_translate_coordinates_reply_t> inside(xcb_translate_coordinates_reply(c, insideAsked, nullptr));
            if (outer && inside) {
                const int border = outer->border_width;
                place.frameBorder = border;
                const QRect frame(0, 0, outer->width + 2 * border, outer->height + 2 * border);
                const QRect client(QPoint(inside->dst_x + border, inside->dst_y + border), place.client.size());
                const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                                       frame.bottom() - client.bottom());
                // A frame that does not hold the window yet is one the window manager is still
                // making (kwin's is a pixel square when the window is first shown).
                if (margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0)
                    place.frame = margins;
                else
                    place.frameKnown = false;
                // The window's place on the root from this same answer as its frame: the window
                // manager may have changed the frame since the first question (made the frame that
                // was a pixel square, moving the window with it).
                place.client.moveTopLeft(QPoint(outer->x, outer->y) + client.topLeft());
            }
            break;
        }
        at = up->parent;
    }
    return place;
}

// Whether a running window manager says it takes this request (_NET_SUPPORTED).
bool WindowManagerSupports(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom)
{
    const Atoms &atoms = AtomsOf(c);
    const auto checkAsked = AskCheckWindow(c, root);
    const auto supportedAsked = xcb_get_property(c, 0, root, atoms.supported, XCB_ATOM_ATOM, 0, 4096);
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, supportedAsked, nullptr));
    if (!WindowManagerRuns(c, checkAsked) || !r || r->format != 32)
        return false;
    const auto *list = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    return atom != XCB_ATOM_NONE && std::find(list, list + n, atom) != list + n;
}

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

}  // namespace

QScreen *ScreenAtNative(QPoint native)
{
    QScreen *nearest = nullptr;
    qint64 best = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect r = NativeRectOf(*screen, screen->geometry());
        const qint64 dx = std::max({r.left() - native.x(), 0, native.x() - r.right()});
        const qint64 dy = std::max({r.top() - native.y(), 0, native.y() - r.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (!nearest || distance < best) {
            nearest = screen;
            best = distance;
        }
    }
    return nearest;
}

QRect NativeRectOf(const QScreen &screen, const QRect &logical)
{
    // Qt's coordinates are whole pixels at the ratio, rounded: the pixels that lie wholly inside.
    const QPoint origin = screen.geometry().topLeft();
    const qreal ratio = screen.devicePixelRatio();
    const auto native = [&](int at, int from, bool up) {
        const qreal v = from + (at - from) * ratio;
        return int(up ? std::ceil(v - 1e-6) : std::floor(v + 1e-6));
    };
    const QPoint topLeft(native(logical.left(), origin.x(), true), native(logical.top(), origin.y(), true));
    const QPoint end(native(logical.right() + 1, origin.x(), false), native(logical.bottom() + 1, origin.y(), false));
    return QRect(topLeft, end - QPoint(1, 1));
}

bool HasItsSizeOn(const QScreen &screen, QSize native, QSize logical)
{
    const QSize there = logical * screen.devicePixelRatio();
    return std::abs(native.width() - there.width()) <= 1 && std::abs(native.height() - there.height()) <= 1;
}

WindowPlace ReportedPlace(const QWidget &widget)
{
    const QWidget &top = *widget.window();
    WindowPlace qt{top.geometry(), QMargins()};
    const QRect frame = top.frameGeometry();
    qt.frame = QMargins(qt.client.left() - frame.left(), qt.client.top() - frame.top(), frame.right() - qt.client.right(),
                        frame.bottom() - qt.client.bottom());
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(top);
    if (!c || !window)
        return qt;
    const std::optional<NativePlace> native = QueryPlace(c, window);
    if (!native)
        return qt;
    const QScreen *screen = ScreenAtNative(native->client.center());
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    const auto scaled = [ratio](int v) { return qRound(v / ratio); };
    WindowPlace place;
    place.client = QRect(FromNative(native->client.topLeft(), screen), top.size());
    place.frame = QMargins(scaled(native->frame.left()), scaled(native->frame.top()), scaled(native->frame.right()),
                           scaled(native->frame.bottom()));
    place.frameKnown = native->frameKnown;
    return place;
}

namespace {

// The size hints' fields (ICCCM's WM_SIZE_HINTS, 18 of 32 bits): the flags, the minimum and
// maximum sizes and the window gravity.
constexpr int kHintFlags = 0, kHintMinWidth = 5, kHintMinHeight = 6, kHintMaxWidth = 7, kHintMaxHeight = 8, kHintWidthStep = 9,
              kHintHeightStep = 10, kHintBaseWidth = 15, kHintBaseHeight = 16, kHintGravity = 17, kHintFields = 18;
constexpr uint32_t kHintMinGiven = 1u << 4, kHintMaxGiven = 1u << 5, kHintGravityGiven = 1u << 9;

xcb_get_property_cookie_t AskSizeHints(xcb_connection_t *c, xcb_window_t window)
{
    return xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, kHintFields);
}

void SetSizeHints(xcb_connection_t *c, xcb_window_t window, const uint32_t (&hints)[kHintFields])
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, kHintFields, hints);
}

// Asks the X server to put the client area of `window` at `client` (in the server's pixels; its
// size too where `client` gives another), as its window manager takes a position: by the window
// gravity in its size hints, north-west (also where none is given) placing the frame's corner
// inside its X border (twm draws its border of 2 pixels around that), static the client area's
// own corner (which Qt asks for once the program moved the window). A window of a fixed size
// (minimum = maximum, as Qt states it) that is to take another size is placed in one step: a
// window manager takes in new size hints as they come, and hints of the new size alone would
// have it resize the window where it stands before it reads the request that places it. So the
// hints first take both sizes and every size between, in steps of a pixel from the smaller, and
// the request gives place and size together: the size asked is one the hints allow, and the
// window manager keeps it. Then the hints fix the new size, which is also the base of their steps:
// what Qt states for the window's new screen as it takes in the answer. (Hints left open to both
// sizes until then had kwin take the request as a resize of a window a user may resize: it moved
// the window at once and resized it a tenth of a second later, once the program had drawn it.)
void PlaceNativeClient(xcb_connection_t *c, xcb_window_t window, const NativePlace &native, const QRect &client,
                       xcb_get_property_cookie_t hintsAsked)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, hintsAsked, nullptr));
    uint32_t hints[kHintFields] = {};
    const bool hinted = reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= int(sizeof hints);
    if (hinted)
        std::memcpy(hints, xcb_get_property_value(reply.get()), sizeof hints);
    const bool staticGravity = hinted && (hints[kHintFlags] & kHintGravityGiven) && hints[kHintGravity] == XCB_GRAVITY_STATIC;
    QPoint asked = client.topLeft();
    if (native.framed && !staticGravity)
        asked -= QPoint(native.frame.left() - native.frameBorder, native.frame.top() - native.frameBorder);
    const QSize from = native.client.size(), to = client.size();
    const bool resized = from != to;
    const bool fixed = hinted && (hints[kHintFlags] & kHintMinGiven) && (hints[kHintFlags] & kHintMaxGiven);
    const auto stated = std::to_array(hints);
    if (resized && fixed) {
        hints[kHintMinWidth] = hints[kHintBaseWidth] = uint32_t(std::min(from.width(), to.width()));
        hints[kHintMinHeight] = hints[kHintBaseHeight] = uint32_t(std::min(from.height(), to.height()));
        hints[kHintMaxWidth] = uint32_t(std::max(from.width(), to.width()));
        hints[kHintMaxHeight] = uint32_t(std::max(from.height(), to.height()));
        hints[kHintWidthStep] = hints[kHintHeightStep] = 1;
        SetSizeHints(c, window, hints);
    }
    if (resized) {
        const uint32_t values[] = {uint32_t(int32_t(asked.x())), uint32_t(int32_t(asked.y())), uint32_t(to.width()),
                                   uint32_t(to.height())};
        xcb_configure_window(c, window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    } else {
        const uint32_t values[] = {uint32_t(int32_t(asked.x())), uint32_t(int32_t(asked.y()))};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    }
    if (resized && fixed) {
        // The size fixed again, at the new one, which is also the base of the steps stated: a
        // window manager that keeps a size to its steps keeps this one (Qt states the steps of the
        // new screen only as it takes in the answer, from the base it was given, which is the
        // window's fixed size too).
        std::copy(stated.begin(), stated.end(), hints);
        hints[kHintMinWidth] = hints[kHintMaxWidth] = hints[kHintBaseWidth] = uint32_t(to.width());
        hints[kHintMinHeight] = hints[kHintMaxHeight] = hints[kHintBaseHeight] = uint32_t(to.height());
        hints[kHintWidthStep] = hints[kHintHeightStep] = 1;
        SetSizeHints(c, window, hints);
    }
    xcb_flush(c);
}

}  // namespace

void PutWindowPointAt(QWidget &widget, QPointF inClient, QPoint global)
{
    QWidget &top = *widget.window();
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(top);
    if (!c || !window) {
        top.move(global - inClient.toPoint() - (top.geometry().topLeft() - top.frameGeometry().topLeft()));
        return;
    }
    const auto hintsAsked = AskSizeHints(c, window);
    const auto pointerAsked = xcb_query_pointer(c, window);
    const std::optional<NativePlace> native = QueryPlace(c, window);
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerAsked, nullptr));
    const int logicalWidth = top.minimumWidth() > 0 ? top.minimumWidth() : top.width();
    if (!native || !pointer || logicalWidth <= 0) {
        xcb_discard_reply(c, hintsAsked.sequence);
        return;
    }
    const qreal ratio = qreal(native->client.width()) / logicalWidth;
    const QPoint at = QPoint(pointer->root_x, pointer->root_y) - (inClient * ratio).toPoint();
    PlaceNativeClient(c, window, *native, QRect(at, native->client.size()), hintsAsked);
}

void PlaceWindowAt(QWidget &widget, const QRect &native)
{
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(widget);
    if (!c || !window)
        return;
    const auto hintsAsked = AskSizeHints(c, window);
    const std::optional<NativePlace> place = QueryPlace(c, window);
    if (!place) {
        xcb_discard_reply(c, hintsAsked.sequence);
        return;
    }
    PlaceNativeClient(c, window, *place, native, hintsAsked);
    // Qt takes in the window system's answer with the size hints of the screen it holds the window
    // on (it sends them as the answer comes, before it takes in the screen the answer puts it on):
    // a window that takes another screen's size is on that screen for Qt, once the request that
    // places it there has gone (set before it, Qt's hints of the new size reached icewm first,
    // which resized the window where it stood, a pixel short).
    QWindow *handle = widget.window()->windowHandle();
    QScreen *to = ScreenAtNative(native.center());
    if (handle && to && native.size() != place->client.size())
        handle->setScreen(to);
}

namespace {

// XInput 2 on the application's connection: the extension's major opcode, 0 where the server has
// none. Qt announced the version it speaks on the connection.
uint8_t XInputOpcode(xcb_connection_t *c)
{
    static xcb_connection_t *of = nullptr;
    static uint8_t opcode = 0;
    if (of != c) {
        of = c;
        Reply<xcb_query_extension_reply_t> xi(xcb_query_extension_reply(c, xcb_query_extension(c, 15, "XInputExtension"), nullptr));
        opcode = xi && xi->present ? xi->major_opcode : 0;
    }
    return opcode;
}

// Sends an XInput 2 request of `size` bytes, laid out as the protocol has it with its minor opcode
// in the second byte (xcb puts in the major opcode and the length); the sequence number of its
// reply where it has one (its errors come with the reply, not as events).
unsigned XiSend(xcb_connection_t *c, void *request, std::size_t size, bool replied)
{
    iovec parts[3] = {};  // xcb's own use takes the two before the request
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    xcb_protocol_request_t protocol{1, nullptr, XInputOpcode(c), uint8_t(replied ? 0 : 1)};
    return xcb_send_request(c, replied ? XCB_REQUEST_CHECKED : 0, &parts[2], &protocol);
}

template <class Request> unsigned XiRequest(xcb_connection_t *c, Request &request, bool replied)
{
    static_assert(sizeof(Request) % 4 == 0);
    return XiSend(c, &request, sizeof request, replied);
}

// The reply to an XInput 2 request; null for an error.
Reply<uint8_t> XiReply(xcb_connection_t *c, unsigned sequence)
{
    xcb_generic_error_t *error = nullptr;
    Reply<uint8_t> reply(static_cast<uint8_t *>(xcb_wait_for_reply(c, sequence, &error)));
    std::free(error);
    return reply;
}

// The reply to an XInput 2 request that names one window alone (minor opcode `minor`); null for
// an error.
Reply<uint8_t> XiAsk(xcb_connection_t *c, uint8_t minor, xcb_window_t window)
{
    struct {
        uint8_t major, minor;
        uint16_t length;
        uint32_t window;
    } request{0, minor, 0, window};
    return XiReply(c, XiRequest(c, request, true));
}

// XInput 2's devices for a selection: every device (each event comes from the device itself and
// again from the master device it is attached to), and every master device alone.
constexpr uint16_t kXiAllDevices = 0, kXiAllMasterDevices = 1;
// XInput 2's event types (the mask's bits) that this file selects on the root window: the left
// button's release, from every device, and every press, release and motion of the master devices
// (raw events, which reach every client that selects them, whoever holds the devices).
constexpr uint32_t kXiButtonRelease = 1u << 5;
constexpr uint32_t kXiRawEvents = 1u << 13 | 1u << 14 | 1u << 15 | 1u << 16 | 1u << 17;

// The application's XInput 2 selection on the root window for `device`, as the X server has it:
// the words of its mask (none where it selects nothing there).
std::vector<uint32_t> SelectedOnRoot(xcb_connection_t *c, xcb_window_t root, uint16_t device)
{
    constexpr uint8_t kGetSelectedEvents = 60;
    const Reply<uint8_t> reply = XiAsk(c, kGetSelectedEvents, root);
    std::vector<uint32_t> mask;
    if (!reply)
        return mask;
    // The masks follow the reply's 32 bytes: a device and the mask's length in words, then its words.
    uint32_t length = 0;
    uint16_t count = 0;
    std::memcpy(&length, reply.get() + 4, 4);
    std::memcpy(&count, reply.get() + 8, 2);
    const uint8_t *at = reply.get() + 32;
    const uint8_t *const end = at + std::size_t(length) * 4;
    for (uint16_t i = 0; i < count && end - at >= 4; ++i) {
        uint16_t id = 0, words = 0;
        std::memcpy(&id, at, 2);
        std::memcpy(&words, at + 2, 2);
        at += 4;
        if (end - at < std::ptrdiff_t(words) * 4)
            break;
        if (id == device) {
            mask.resize(words);
            std::memcpy(mask.data(), at, std::size_t(words) * 4);
        }
        at += std::size_t(words) * 4;
    }
    return mask;
}

// Selects `events` on the root window for `device`, or takes them back. A selection replaces the
// application's whole mask for that device there, and Qt keeps one of its own for every device (a
// device's change, the devices' hierarchy and their properties, from which it learns of the
// devices): the mask is read back from the server first, and only the bits this file added itself
// change; a bit that was selected before stays as it was.
void SelectOnRoot(xcb_connection_t *c, uint16_t device, uint32_t events, bool on)
{
    struct Ours {
        uint32_t wanted = 0;  // what this file wants selected
        uint32_t added = 0;   // of that, what it selected itself
    };
    static std::map<uint16_t, Ours> ours;
    if (!XInputOpcode(c))
        return;
    Ours &own = ours[device];
    const uint32_t wanted = on ? own.wanted | events : own.wanted & ~events;
    if (wanted == own.wanted)
        return;
    own.wanted = wanted;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<uint32_t> mask = SelectedOnRoot(c, root, device);
    if (mask.empty())
        mask.push_back(0);
    const uint32_t was = mask[0];
    const uint32_t dropped = own.added & ~wanted;
    const uint32_t added = wanted & ~was;
    own.added = (own.added & ~dropped) | added;
    mask[0] = (was & ~dropped) | added;
    if (mask[0] == was)
        return;
    // XISelectEvents with one mask: the window and the count of masks, then the device, the
    // mask's length in words and its words.
    constexpr uint8_t kSelectEvents = 46;
    std::vector<uint32_t> request(4 + mask.size());
    const uint8_t head[4] = {0, kSelectEvents, 0, 0};
    const uint16_t counts[2] = {1, 0};
    const uint16_t selected[2] = {device, uint16_t(mask.size())};
    std::memcpy(&request[0], head, 4);
    request[1] = root;
    std::memcpy(&request[2], counts, 4);
    std::memcpy(&request[3], selected, 4);
    std::copy(mask.begin(), mask.end(), request.begin() + 4);
    XiSend(c, request.data(), request.size() * 4, false);
    xcb_flush(c);
}

// What the X server says in one answer of other clients' holds and of one window: whether another
// client holds the pointer or the keyboard, where the pointer stands against the window and
// whether the window has the keyboard's focus.
struct Holds {
    bool pointer = false;
    bool keyboard = false;
    bool over = false;     // the pointer stands over the window
    bool focused = false;  // the window has the keyboard's focus
    QPoint pointerAt;      // the pointer on the root window
    QPoint windowAt;       // the window's top left corner there
    bool Any() const { return pointer || keyboard; }
    // A hold of the window's: the pointer held where it stands over the window (a window
    // manager's move, with the mouse or its keyboard move; a grab taken over it), or the keyboard
    // where the window has the focus. A button held on the desktop, which a window manager's
    // passive grab takes, or another client's grab with the pointer and the focus elsewhere, is
    // no move of the window's.
    bool OfTheWindow() const { return (pointer && over) || (keyboard && focused); }
};

// Asks the X server whether another client holds the pointer or the keyboard, and grabs nothing:
// a grab asked on a window that is never shown is refused as held by another where another client
// holds the device, and as not viewable otherwise (the server looks at the holder first). A grab
// of the program's own counts as another's only to a grab of the other kind (the core protocol's
// or XInput 2's): Qt's menus hold the pointer through XInput 2 and the keyboard through the core
// protocol, so the pointer is held by another where both kinds find it held. In the same answer:
// the pointer against `window`, and the keyboard's focus.
Holds HeldByOthers(xcb_connection_t *c, xcb_window_t window)
{
    static xcb_connection_t *of = nullptr;
    static xcb_window_t unseen = 0;
    static uint16_t clientPointer = 0;
    if (of != c) {
        of = c;
        unseen = xcb_generate_id(c);
        xcb_create_window(c, 0, unseen, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        clientPointer = 0;
    }
    const auto pointerAsked = xcb_grab_pointer(c, 0, unseen, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                               XCB_CURRENT_TIME);
    const auto keyboardAsked = xcb_grab_keyboard(c, 0, unseen, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    const auto whereAsked = xcb_query_pointer(c, window);
    const auto sizeAsked = xcb_get_geometry(c, window);
    const auto focusAsked = xcb_get_input_focus(c);
    if (!clientPointer && XInputOpcode(c)) {
        // XIGetClientPointer of this client: the master pointer its grabs take. The server sets it
        // at the client's first core request of the pointer (the grab above, where nothing did
        // before), so it is asked after that, and again where it was not set.
        constexpr uint8_t kGetClientPointer = 45;
        const Reply<uint8_t> reply = XiAsk(c, kGetClientPointer, XCB_WINDOW_NONE);
        if (reply && reply.get()[8])
            std::memcpy(&clientPointer, reply.get() + 10, 2);
    }
    std::optional<unsigned> xiAsked;
    if (clientPointer) {
        // XIGrabDevice of that pointer.
        constexpr uint8_t kGrabDevice = 51;
        struct {
            uint8_t major, minor;
            uint16_t length;
            uint32_t window, time, cursor;
            uint16_t device;
            uint8_t mode, pairedMode, ownerEvents, pad;
            uint16_t maskLength;
            uint32_t mask;
        } request{0, kGrabDevice, 0, unseen, XCB_CURRENT_TIME, XCB_NONE, clientPointer, XCB_GRAB_MODE_ASYNC,
                  XCB_GRAB_MODE_ASYNC, 0, 0, 1, 0};
        static_assert(sizeof request == 28);
        xiAsked = XiRequest(c, request, true);
    }
    Reply<xcb_grab_pointer_reply_t> pointer(xcb_grab_pointer_reply(c, pointerAsked, nullptr));
    Reply<xcb_grab_keyboard_reply_t> keyboard(xcb_grab_keyboard_reply(c, keyboardAsked, nullptr));
    Reply<xcb_query_pointer_reply_t> where(xcb_query_pointer_reply(c, whereAsked, nullptr));
    Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, sizeAsked, nullptr));
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, focusAsked, nullptr));
    const auto held = [](uint8_t status) { return status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN; };
    bool xiHeld = true;
    if (xiAsked) {
        const Reply<uint8_t> reply = XiReply(c, *xiAsked);
        xiHeld = reply && held(reply.get()[8]);
    }
    Holds holds;
    holds.pointer = pointer && held(pointer->status) && xiHeld;
    holds.keyboard = keyboard && held(keyboard->status);
    if (where && where->same_screen) {
        holds.pointerAt = QPoint(where->root_x, where->root_y);
        holds.windowAt = holds.pointerAt - QPoint(where->win_x, where->win_y);
        holds.over = size && where->win_x >= 0 && where->win_y >= 0 && where->win_x < size->width && where->win_y < size->height;
    }
    holds.focused = focus && focus->focus == window;
    return holds;
}

// The ConfigureNotify events of one top-level window that Qt is not to take in, and the holds of
// other clients on the window (see KeepScreenChangesFromQt).
class ScreenChangeKeeper : public QAbstractNativeEventFilter {
public:
    ScreenChangeKeeper(QWidget &top, xcb_connection_t *c, std::function<void(bool)> moved)
        : m_top(&top), m_c(c), m_moved(std::move(moved))
    {
        // A hold can end with no event to the window and no input after it (the pointer no
        // longer over the window, the focus elsewhere, a grabber killed): while one is known, the
        // server is asked again at an interval too.
        m_poll.setInterval(kPollMs);
        m_poll.callOnTimeout([this] { Ask(); });
    }
    ~ScreenChangeKeeper() override { SelectOnRoot(m_c, kXiAllMasterDevices, kXiRawEvents, false); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!m_top || type != "xcb_generic_event_t")
            return false;
        const xcb_window_t window = XWindowOf(*m_top);
        if (!window)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            // A grab that begins or ends where the pointer is over the window tells it so (mode
            // Grab or Ungrab).
            const auto *crossing = static_cast<const xcb_enter_notify_event_t *>(message);
            if (crossing->event == window && (crossing->mode != XCB_NOTIFY_MODE_NORMAL || Watching()))
                Ask();
            return false;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            // So does one of the keyboard where the window has the focus.
            const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
            if (focus->event == window && (focus->mode != XCB_NOTIFY_MODE_NORMAL || Watching()))
                Ask();
            return false;
        }
        case XCB_CONFIGURE_NOTIFY:
            return Kept(*static_cast<const xcb_configure_notify_event_t *>(message), window);
        case XCB_GE_GENERIC: {
            // A raw event of a master device while a hold is known: the holder may have let go.
            // The server is asked once the events read with it are handled, once for them all.
            // Qt selects none of its own.
            const auto *ge = static_cast<const xcb_ge_generic_event_t *>(message);
            if (ge->extension != XInputOpcode(m_c) || ge->event_type > 31 || !(kXiRawEvents & (1u << ge->event_type)))
                return false;
            if (Watching() && !std::exchange(m_askQueued, true))
                QMetaObject::invokeMethod(m_top, [this] { m_askQueued = false; Ask(); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }

    // Asks the X server of other clients' holds, and follows a hold of the window's from the
    // first answer that finds one to the first that finds neither device held by another. At its
    // end, what waited for the pointer runs; where nothing waited, `moved`, `dragged` where the
    // window went with the pointer meanwhile (its holder moved it by the pointer: a window
    // manager's move) rather than without it (another program's move under a held pointer).
    // Whether the window is held, or `moved` was just sent for a hold's end.
    bool Ask()
    {
        const xcb_window_t window = m_top ? XWindowOf(*m_top) : 0;
        if (!window)
            return false;
        const Holds now = HeldByOthers(m_c, window);
        if (!m_since && now.OfTheWindow())
            m_since = now;
        const std::optional<Holds> ended = m_since && !now.Any() ? std::exchange(m_since, std::nullopt) : std::nullopt;
        bool told = m_since.has_value();
        if (m_letGo && !now.pointer) {
            QMetaObject::invokeMethod(m_top, std::exchange(m_letGo, {}), Qt::QueuedConnection);
        } else if (!m_letGo && ended) {
            // The window went, and the pointer went its way (a window manager may keep the window
            // short of the pointer at a monitor's edge); where the pointer stayed, another program
            // moved the window under it.
            const QPoint went = now.windowAt - ended->windowAt;
            const QPoint lag = now.pointerAt - ended->pointerAt - went;
            const bool dragged = !went.isNull() && lag.manhattanLength() < went.manhattanLength();
            QMetaObject::invokeMethod(m_top, [moved = m_moved, dragged] { moved(dragged); }, Qt::QueuedConnection);
            told = true;
        }
        const bool watching = Watching();
        SelectOnRoot(m_c, kXiAllMasterDevices, kXiRawEvents, watching);
        if (watching && !m_poll.isActive())
            m_poll.start();
        else if (!watching)
            m_poll.stop();
        return told;
    }

    void WhenLetGo(std::function<void()> then)
    {
        m_letGo = std::move(then);
        Ask();
    }

private:
    static constexpr int kPollMs = 200;

    bool Watching() const { return m_since || m_letGo; }

    bool Kept(const xcb_configure_notify_event_t &event, xcb_window_t window)
    {
        const QSize fixed = m_top->minimumSize();
        if (event.window != window || fixed.isEmpty())
            return false;
        // Where the window stands on the root: a window manager's own notice says so, the X
        // server's gives the place in the window's parent (its frame), which is asked.
        QPoint at(event.x, event.y);
        if (!(event.response_type & 0x80)) {
            Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr));
            Reply<xcb_translate_coordinates_reply_t> origin(
                geometry ? xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, geometry->root, 0, 0), nullptr)
                         : nullptr);
            if (!origin)
                return false;
            at = QPoint(origin->dst_x, origin->dst_y);
        }
        // At its size on the screen that holds it, Qt's hints for that screen are the ones it has.
        const QRect native(at, QSize(event.width, event.height));
        const QScreen *to = ScreenAtNative(native.center());
        if (!to || HasItsSizeOn(*to, native.size(), fixed))
            return false;
        QMetaObject::invokeMethod(m_top, [moved = m_moved] { moved(false); }, Qt::QueuedConnection);
        return true;
    }

    QPointer<QWidget> m_top;
    xcb_connection_t *m_c;
    std::function<void(bool)> m_moved;
    std::optional<Holds> m_since;  // a hold of the window's, as the server first said it
    std::function<void()> m_letGo;  // what waits for the pointer to be let go
    bool m_askQueued = false;       // a question waits for the events read with a raw event
    QTimer m_poll;
};
// The keeper of each top-level window that has one.
std::map<const QWidget *, ScreenChangeKeeper *> &Keepers()
{
    static std::map<const QWidget *, ScreenChangeKeeper *> keepers;
    return keepers;
}

ScreenChangeKeeper *KeeperOf(const QWidget &widget)
{
    const auto keeper = Keepers().find(widget.window());
    return keeper != Keepers().end() ? keeper->second : nullptr;
}

}  // namespace

void KeepScreenChangesFromQt(QWidget &widget, std::function<void(bool released)> moved)
{
    xcb_connection_t *c = X11Connection();
    if (!c)
        return;
    // One for the window's life, with the application's.
    const QWidget *top = widget.window();
    auto *keeper = new ScreenChangeKeeper(*widget.window(), c, std::move(moved));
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
    if (ScreenChangeKeeper *keeper = KeeperOf(widget))
        keeper->WhenLetGo(std::move(then));
    else
        QMetaObject::invokeMethod(widget.window(), std::move(then), Qt::QueuedConnection);
}

bool HeldByAnother(QWidget &widget)
{
    ScreenChangeKeeper *keeper = KeeperOf(widget);
    return keeper && keeper->Ask();
}

bool PointerHeldByAnother(const QWidget &widget)
{
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(widget);
    return c && window && HeldByOthers(c, window).pointer;
}

std::optional<PointerPlace> ReportedPointer(const QWidget &widget)
{
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(widget);
    if (!c || !window)
        return std::nullopt;
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr));
    if (!pointer)
        return std::nullopt;
    const QPoint native(pointer->root_x, pointer->root_y);
    return PointerPlace{FromNative(native, ScreenAtNative(native)), (pointer->mask & XCB_BUTTON_MASK_1) != 0};
}

bool PlacedAsAsked(const QRect &frame)
{
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    return screen && screen->availableGeometry().contains(frame);
}

namespace {

// The left button's release over one window, as the X server reports it from any pointer device
// (XInput 2: a device event of the extension, type ButtonRelease, button 1, on that window).
class ReleaseWatch : public QAbstractNativeEventFilter {
public:
    void Watch(xcb_connection_t *c, xcb_window_t window, xcb_window_t root, std::function<void(QPoint)> released)
    {
        if (!XInputOpcode(c))
            return;
        if (!m_c)
            QCoreApplication::instance()->installNativeEventFilter(this);
        m_c = c;
        m_window = window;
        m_root = root;
        m_released = std::move(released);
        // A release over another window (a panel that a window manager keeps the window from)
        // comes to the root, where nothing else takes it, while one is looked for.
        SelectOnRoot(c, kXiAllDevices, kXiButtonRelease, true);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!m_released || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_ge_generic_event_t *>(message);
        constexpr uint16_t kButtonRelease = 5;
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC || event->extension != XInputOpcode(m_c) ||
            event->event_type != kButtonRelease)
            return false;
        // The button (detail) and the window the event is reported to, within its first 32 bytes,
        // and where on the root it came up (16.16 fixed point), past the 4 bytes of the sequence
        // number that xcb puts after those.
        const auto *bytes = static_cast<const unsigned char *>(message);
        uint32_t button = 0, window = 0;
        int32_t rootX = 0, rootY = 0;
        std::memcpy(&button, bytes + 16, 4);
        std::memcpy(&window, bytes + 24, 4);
        std::memcpy(&rootX, bytes + 36, 4);
        std::memcpy(&rootY, bytes + 40, 4);
        // At once, before the events read with it: a motion with no button held that comes right
        // behind it in one read (a busy machine) must not reach the window first, as a drop whose
        // release went elsewhere.
        if (button == XCB_BUTTON_INDEX_1 && (window == m_window || window == m_root)) {
            SelectOnRoot(m_c, kXiAllDevices, kXiButtonRelease, false);
            std::exchange(m_released, {})(QPoint(rootX >> 16, rootY >> 16));
        }
        return false;
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    std::function<void(QPoint)> m_released;
};

}  // namespace

bool HandMoveToWindowManager(QWidget &widget, QPointF inClient, bool putUnderPointer, std::function<void(QPoint)> released)
{
    QWidget &top = *widget.window();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QWindow *handle = top.windowHandle();
        return handle && handle->startSystemMove();
    }
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(top);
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
    static ReleaseWatch watch;
    watch.Watch(c, window, place->root, std::move(released));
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

void CancelWindowManagerMove(QWidget &widget)
{
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(widget);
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

std::optional<NativeWindowState> NativeStateOf(const QWidget &widget)
{
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(widget);
    if (!c || !window)
        return std::nullopt;
    const auto geometryAsked = xcb_get_geometry(c, window);
    const auto pointerAsked = xcb_query_pointer(c, window);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryAsked, nullptr));
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerAsked, nullptr));
    if (!geometry || !pointer)
        return std::nullopt;
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    return NativeWindowState{QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
                             QPoint(pointer->root_x, pointer->root_y)};
}

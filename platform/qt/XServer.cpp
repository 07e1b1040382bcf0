/*
 * Speaks to the X server behind the application's Qt windows over Qt's own xcb connection, caching
 * the interned atoms and the XInput 2 opcode for that connection. Connection and WindowOf give
 * null or 0 where there is no X11 or no window yet, and callers fall back on that. The EWMH checks
 * send their property requests before waiting on any reply. XInput 2 requests are raw words sent
 * through XiSend, and SelectOnRoot reads the root selection back through XiAsk before writing its
 * own bits into it.
 */
#include "platform/qt/XServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

namespace xserver {

xcb_connection_t *Connection()
{
    // qGuiApp is null before the application object exists, and nativeInterface gives null on any
    // platform but X11, so both cases give a null connection.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t WindowOf(const QWidget &widget)
{
    const QWidget *top = widget.window();
    // The top-level's handle is used whatever widget was given. WA_WState_Created is tested first,
    // since asking an unmade window for its winId would make one.
    const QWindow *handle = top->testAttribute(Qt::WA_WState_Created) ? top->windowHandle() : nullptr;
    return handle ? xcb_window_t(handle->winId()) : 0;
}

xcb_window_t RootOf(xcb_connection_t *c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

const Atoms &AtomsOf(xcb_connection_t *c)
{
    // Only the last connection is remembered: a call with another one re-interns all four atoms
    // into the same static, so a reference taken earlier then shows the new connection's values.
    static xcb_connection_t *of = nullptr;
    static Atoms atoms;
    if (of == c)
        return atoms;
    of = c;
    // All requests first, then their replies: one round trip.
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

namespace {

// The one window a property names (a WINDOW property of format 32); 0 for none.
xcb_window_t WindowProperty(const xcb_get_property_reply_t *r)
{
    if (!r || r->format != 32 || r->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(r) < 4)
        return 0;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(r));
}

}  // namespace

xcb_get_property_cookie_t AskCheckWindow(xcb_connection_t *c, xcb_window_t window)
{
    return xcb_get_property(c, 0, window, AtomsOf(c).supportingCheck, XCB_ATOM_WINDOW, 0, 1);
}

bool WindowManagerRuns(xcb_connection_t *c, xcb_get_property_cookie_t rootCheck)
{
    Reply<xcb_get_property_reply_t> named(xcb_get_property_reply(c, rootCheck, nullptr));
    const xcb_window_t check = WindowProperty(named.get());
    if (!check)
        return false;
    // A window that is gone gives an error, not a reply.
    Reply<xcb_get_property_reply_t> own(xcb_get_property_reply(c, AskCheckWindow(c, check), nullptr));
    // A live manager's check window names itself. A stale root property points at a destroyed
    // window, whose request errors, so the reply is null, WindowProperty gives 0 and it does not
    // match.
    return WindowProperty(own.get()) == check;
}

bool WindowManagerSupports(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom)
{
    const Atoms &atoms = AtomsOf(c);
    // Both requests go out before either reply is awaited, so the two share one round trip.
    const auto checkAsked = AskCheckWindow(c, root);
    const auto supportedAsked = xcb_get_property(c, 0, root, atoms.supported, XCB_ATOM_ATOM, 0, 4096);
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, supportedAsked, nullptr));
    // WindowManagerRuns is evaluated first, so the check cookie is always consumed even when the
    // supported list never arrived.
    if (!WindowManagerRuns(c, checkAsked) || !r || r->format != 32)
        return false;
    const auto *list = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    return atom != XCB_ATOM_NONE && std::find(list, list + n, atom) != list + n;
}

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

unsigned XiSend(xcb_connection_t *c, void *request, std::size_t size, bool replied)
{
    iovec parts[3] = {};  // xcb's own use takes the two before the request
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    xcb_protocol_request_t protocol{1, nullptr, XInputOpcode(c), uint8_t(replied ? 0 : 1)};
    // With no extension named, xcb writes the given opcode (XInput's major) into the first byte
    // and the length into bytes 2-3, leaving the caller's minor opcode in byte 1. A checked
    // request keeps its error for xcb_wait_for_reply instead of the event queue.
    return xcb_send_request(c, replied ? XCB_REQUEST_CHECKED : 0, &parts[2], &protocol);
}

Reply<uint8_t> XiReply(xcb_connection_t *c, unsigned sequence)
{
    xcb_generic_error_t *error = nullptr;
    // xcb_wait_for_reply gives either a malloc'd reply or null with an error; the error is freed
    // here, so callers see only null.
    Reply<uint8_t> reply(static_cast<uint8_t *>(xcb_wait_for_reply(c, sequence, &error)));
    std::free(error);
    return reply;
}

Reply<uint8_t> XiAsk(xcb_connection_t *c, uint8_t minor, xcb_window_t window)
{
    struct {
        uint8_t major, minor;
        uint16_t length;
        uint32_t window;
    } request{0, minor, 0, window};
    return XiReply(c, XiRequest(c, request, true));
}

namespace {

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
    // Bytes 4-7 hold the reply's extra length in 4-byte words, and bytes 8-9 hold the number of
    // masks. For example, one device with a one-word mask gives length 2 (its 4-byte head plus the
    // word) and count 1.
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

}  // namespace

void SelectOnRoot(xcb_connection_t *c, uint16_t device, uint32_t events, bool on)
{
    struct Ours {
        uint32_t wanted = 0;  // what this folder wants selected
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
    const xcb_window_t root = RootOf(c);
    std::vector<uint32_t> mask = SelectedOnRoot(c, root, device);
    if (mask.empty())
        mask.push_back(0);
    const uint32_t was = mask[0];
    const uint32_t dropped = own.added & ~wanted;
    const uint32_t added = wanted & ~was;
    own.added = (own.added & ~dropped) | added;
    // Say Qt's word is 0x02 and button release (0x20) is switched on: added is 0x20, the word
    // becomes 0x22 and 0x20 is recorded as ours. Switched off, dropped is 0x20 and the word
    // returns to 0x02. Had Qt already selected 0x20, added would be 0 and switching off would
    // leave the bit alone.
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

}  // namespace xserver

#pragma once
// The X server of the application's windows, as the window code of this folder speaks to it
// (WindowPlace, WindowMove, WindowHolds and what they stand on): the connection, replies, the
// atoms it names, whether a window manager runs, and XInput 2's requests, laid out by hand on the
// core connection (the program builds against libxcb alone). None of it exists on other
// platforms: there the connection is null and callers give Qt's own answers.

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class QWidget;

namespace xserver {

struct FreeReply {
    void operator()(void *p) const { std::free(p); }
};
// A reply of the X server's, which libxcb allocates with malloc.
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// The X server of the application's windows; null on other platforms.
xcb_connection_t *Connection();

// The X window of a top-level widget that has one; 0 before its window is made (asking for it
// would make one).
xcb_window_t WindowOf(const QWidget &widget);

// The root window of the connection's first screen, which holds every window of the program's.
xcb_window_t RootOf(xcb_connection_t *c);

// The atoms this folder uses, interned once for the application's connection.
struct Atoms {
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t supportingCheck = XCB_ATOM_NONE;
    xcb_atom_t moveResize = XCB_ATOM_NONE;
};
const Atoms &AtomsOf(xcb_connection_t *c);

// Asks for the window that a window's _NET_SUPPORTING_WM_CHECK names.
xcb_get_property_cookie_t AskCheckWindow(xcb_connection_t *c, xcb_window_t window);
// Whether an EWMH window manager runs, from the root's answer to AskCheckWindow: the window it
// names is there and names itself. A window manager that was killed leaves the root's properties
// behind.
bool WindowManagerRuns(xcb_connection_t *c, xcb_get_property_cookie_t rootCheck);
// Whether a running window manager says it takes this request (_NET_SUPPORTED).
bool WindowManagerSupports(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom);

// XInput 2 on the application's connection: the extension's major opcode, 0 where the server has
// none. Qt announced the version it speaks on the connection.
uint8_t XInputOpcode(xcb_connection_t *c);

// Sends an XInput 2 request of `size` bytes, laid out as the protocol has it with its minor opcode
// in the second byte (xcb puts in the major opcode and the length); the sequence number of its
// reply where it has one (its errors come with the reply, not as events).
unsigned XiSend(xcb_connection_t *c, void *request, std::size_t size, bool replied);
template <class Request> unsigned XiRequest(xcb_connection_t *c, Request &request, bool replied)
{
    static_assert(sizeof(Request) % 4 == 0);
    return XiSend(c, &request, sizeof request, replied);
}
// The reply to an XInput 2 request; null for an error.
Reply<uint8_t> XiReply(xcb_connection_t *c, unsigned sequence);
// The reply to an XInput 2 request that names one window alone (minor opcode `minor`); null for
// an error.
Reply<uint8_t> XiAsk(xcb_connection_t *c, uint8_t minor, xcb_window_t window);

// XInput 2's devices for a selection: every device (each event comes from the device itself and
// again from the master device it is attached to), and every master device alone.
constexpr uint16_t kXiAllDevices = 0, kXiAllMasterDevices = 1;
// XInput 2's event types (the mask's bits) that this folder selects on the root window: the left
// button's release, from every device, and every press, release and motion of the master devices
// (raw events, which reach every client that selects them, whoever holds the devices).
constexpr uint32_t kXiButtonRelease = 1u << 5;
constexpr uint32_t kXiRawEvents = 1u << 13 | 1u << 14 | 1u << 15 | 1u << 16 | 1u << 17;

// Selects `events` on the root window for `device`, or takes them back. A selection replaces the
// application's whole mask for that device there, and Qt keeps one of its own for every device (a
// device's change, the devices' hierarchy and their properties, from which it learns of the
// devices): the mask is read back from the server first, and only the bits this folder added
// itself change; a bit that was selected before stays as it was.
void SelectOnRoot(xcb_connection_t *c, uint16_t device, uint32_t events, bool on);

}  // namespace xserver

#include "platform/qt/HoldQuestion.h"

#include <QRect>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace xserver {

namespace {

// The window the grabs are asked on (never shown), and the master pointer that this client's
// grabs take, for the application's connection.
struct Asker {
    xcb_connection_t *of = nullptr;
    xcb_window_t unseen = 0;
    uint16_t clientPointer = 0;
};

Asker &AskerOf(xcb_connection_t *c)
{
    static Asker asker;
    if (asker.of != c) {
        asker.of = c;
        asker.unseen = xcb_generate_id(c);
        xcb_create_window(c, 0, asker.unseen, RootOf(c), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        asker.clientPointer = 0;
    }
    return asker;
}

bool Held(uint8_t status) { return status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN; }

// The two grabs of the pointer, asked; their replies are read by PointerHeld.
struct PointerAsked {
    xcb_grab_pointer_cookie_t core;
    std::optional<unsigned> xi;
};

PointerAsked AskPointer(xcb_connection_t *c)
{
    Asker &asker = AskerOf(c);
    PointerAsked asked;
    asked.core = xcb_grab_pointer(c, 0, asker.unseen, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    if (!asker.clientPointer && XInputOpcode(c)) {
        // XIGetClientPointer of this client: the master pointer its grabs take. The server sets it
        // at the client's first core request of the pointer (the grab above, where nothing did
        // before), so it is asked after that, and again where it was not set.
        constexpr uint8_t kGetClientPointer = 45;
        const Reply<uint8_t> reply = XiAsk(c, kGetClientPointer, XCB_WINDOW_NONE);
        if (reply && reply.get()[8])
            std::memcpy(&asker.clientPointer, reply.get() + 10, 2);
    }
    if (asker.clientPointer) {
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
        } request{0, kGrabDevice, 0, asker.unseen, XCB_CURRENT_TIME, XCB_NONE, asker.clientPointer, XCB_GRAB_MODE_ASYNC,
                  XCB_GRAB_MODE_ASYNC, 0, 0, 1, 0};
        static_assert(sizeof request == 28);
        asked.xi = XiRequest(c, request, true);
    }
    return asked;
}

bool PointerHeld(xcb_connection_t *c, const PointerAsked &asked)
{
    Reply<xcb_grab_pointer_reply_t> core(xcb_grab_pointer_reply(c, asked.core, nullptr));
    bool xiHeld = true;
    if (asked.xi) {
        const Reply<uint8_t> reply = XiReply(c, *asked.xi);
        xiHeld = reply && Held(reply.get()[8]);
    }
    return core && Held(core->status) && xiHeld;
}

constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;

// Under a window of input alone that the pointer is in: whether `window` is the topmost window
// shown at `pointer` (on the root window), from the stacking order of the root's children and
// their places as the server has them, and the pointer within the window itself.
bool TopmostShownAt(xcb_connection_t *c, xcb_window_t window, xcb_window_t parent, xcb_window_t root, QPoint pointer)
{
    const auto childrenAsked = xcb_query_tree(c, root);
    const auto whereAsked = xcb_query_pointer(c, window);
    const auto sizeAsked = xcb_get_geometry(c, window);
    // The window's own child of the root: the frame it was put into, or itself.
    xcb_window_t own = window;
    for (int depth = 0; parent != root && depth < 16; ++depth) {
        own = parent;
        Reply<xcb_query_tree_reply_t> up(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
        parent = up ? up->parent : xcb_window_t(XCB_WINDOW_NONE);
    }
    Reply<xcb_query_tree_reply_t> children(xcb_query_tree_reply(c, childrenAsked, nullptr));
    Reply<xcb_query_pointer_reply_t> where(xcb_query_pointer_reply(c, whereAsked, nullptr));
    Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, sizeAsked, nullptr));
    if (parent != root || !children || !where || !size)
        return false;
    const xcb_window_t *first = xcb_query_tree_children(children.get());
    const xcb_window_t *last = first + xcb_query_tree_children_length(children.get());
    const xcb_window_t *at = std::find(first, last, own);
    if (at == last)
        return false;
    // The windows stacked above it, bottom to top: none shown at the pointer.
    struct Above {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Above> above;
    for (const xcb_window_t *w = at + 1; w != last; ++w)
        above.push_back({xcb_get_window_attributes(c, *w), xcb_get_geometry(c, *w)});
    bool covered = false;
    for (const Above &a : above) {
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, a.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, a.geometry, nullptr));
        if (covered || !attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        const int border = geometry->border_width;
        covered = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border).contains(pointer);
    }
    return !covered && where->same_screen && where->win_x >= 0 && where->win_y >= 0 && where->win_x < size->width &&
           where->win_y < size->height;
}

}  // namespace

bool PointerHeldByOthers(xcb_connection_t *c) { return PointerHeld(c, AskPointer(c)); }

Holds HeldByOthers(xcb_connection_t *c, xcb_window_t window, bool focus)
{
    const auto keyboardAsked = xcb_grab_keyboard(c, 0, AskerOf(c).unseen, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    const auto whereAsked = xcb_query_pointer(c, window);
    std::optional<xcb_get_input_focus_cookie_t> focusAsked;
    if (focus)
        focusAsked = xcb_get_input_focus(c);
    const PointerAsked pointerAsked = AskPointer(c);
    Reply<xcb_grab_keyboard_reply_t> keyboard(xcb_grab_keyboard_reply(c, keyboardAsked, nullptr));
    Reply<xcb_query_pointer_reply_t> where(xcb_query_pointer_reply(c, whereAsked, nullptr));
    Reply<xcb_get_input_focus_reply_t> focused(focusAsked ? xcb_get_input_focus_reply(c, *focusAsked, nullptr) : nullptr);
    Holds holds;
    holds.pointer = PointerHeld(c, pointerAsked);
    holds.keyboard = keyboard && Held(keyboard->status);
    if (where && where->same_screen) {
        holds.button = (where->mask & kButtons) != 0;
        holds.pointerAt = QPoint(where->root_x, where->root_y);
        holds.windowAt = holds.pointerAt - QPoint(where->win_x, where->win_y);
    }
    holds.focused = focused && focused->focus == window;
    return holds;
}

bool UnderThePointer(xcb_connection_t *c, xcb_window_t window)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return false;
    // The child of the window's parent that the pointer is in, and the root's.
    const auto inParentAsked = xcb_query_pointer(c, tree->parent);
    const auto onRootAsked = xcb_query_pointer(c, tree->root);
    Reply<xcb_query_pointer_reply_t> inParent(xcb_query_pointer_reply(c, inParentAsked, nullptr));
    Reply<xcb_query_pointer_reply_t> onRoot(xcb_query_pointer_reply(c, onRootAsked, nullptr));
    if (!inParent || !onRoot || !onRoot->same_screen || !onRoot->child)
        return false;
    if (inParent->same_screen && inParent->child == window)
        return true;
    Reply<xcb_get_window_attributes_reply_t> at(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, onRoot->child), nullptr));
    if (!at || at->_class != XCB_WINDOW_CLASS_INPUT_ONLY)
        return false;
    return TopmostShownAt(c, window, tree->parent, tree->root, QPoint(onRoot->root_x, onRoot->root_y));
}

}  // namespace xserver

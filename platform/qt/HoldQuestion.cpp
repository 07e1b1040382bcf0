#include "platform/qt/HoldQuestion.h"

#include <cstring>
#include <optional>

namespace xserver {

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

}  // namespace xserver

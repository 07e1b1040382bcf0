/*
 * Reads a top-level widget's client area and the pointer straight from the X server, in
 * root-window pixels. NativeStateOf takes Qt's xcb connection, sends the geometry and pointer
 * requests before waiting on either reply, and then maps the window's origin onto its root. A
 * failed reply gives nothing.
 */
#include "platform/qt/NativeWindow.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// xcb replies are allocated with malloc and are the caller's to free, so Reply releases them with
// free.
struct FreeReply {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace

std::optional<NativeWindowState> NativeStateOf(const QWidget &widget)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    const QWidget *top = widget.window();
    // Asking a widget whose window is not made yet for its window would make one.
    const QWindow *handle = top->testAttribute(Qt::WA_WState_Created) ? top->windowHandle() : nullptr;
    if (!c || !handle)
        return std::nullopt;
    const auto window = xcb_window_t(handle->winId());
    const auto geometryAsked = xcb_get_geometry(c, window);
    const auto pointerAsked = xcb_query_pointer(c, window);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryAsked, nullptr));
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerAsked, nullptr));
    if (!geometry || !pointer)
        return std::nullopt;
    // The geometry's x and y are relative to the parent, which may be a window manager's frame, so
    // the corner is translated onto the root instead.
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    // Only buttons 1 to 3 count as held.
    constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    return NativeWindowState{QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
                             QPoint(pointer->root_x, pointer->root_y), (pointer->mask & kButtons) != 0};
}

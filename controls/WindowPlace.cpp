/*
 * Asks the X server over XCB where a top-level window really stands, converts between the server's
 * pixels and Qt's logical global coordinates, and hands pointer-driven moves to the window manager
 * through client messages. Each XCB reply is owned by Reply, so every early return frees it. Atoms
 * are interned once, in function-local statics, on the first call that needs them, so they belong
 * to the first connection seen. When there is no X connection or the widget's window is not
 * created yet, the public functions give Qt's geometry, nothing, false, or do nothing.
 */
#include "controls/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// XCB allocates its replies with malloc, so they must be released with free; this deleter lets
// unique_ptr do that on every path.
struct FreeReply {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// The X server of the application's windows; null on other platforms.
xcb_connection_t *X11Connection()
{
    // qGuiApp is null before the application object exists, and nativeInterface gives null where
    // the platform is not X11, so both cases end as a null connection.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    // Blocks on the reply. A failed request gives a null reply and so XCB_ATOM_NONE, which
    // WindowManagerSupports never counts as supported.
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The X window of a top-level widget that has one; 0 before its window is made (asking for it
// would make one).
xcb_window_t XWindowOf(const QWidget &widget)
{
    const QWidget *top = widget.window();
    // winId() would create a native window, so the created flag is tested before the handle is
    // asked for.
    const QWindow *handle = top->testAttribute(Qt::WA_WState_Created) ? top->windowHandle() : nullptr;
    return handle ? xcb_window_t(handle->winId()) : 0;
}

// Qt's global coordinates are the X server's pixels divided by the screen's scale, counted from
// the screen's top left corner, which both share.
QScreen *ScreenOfNative(QPoint native)
{
    // Each screen's logical rectangle is scaled back to native size around its own top-left
    // corner: a screen at (1920,0), logical 1280x720, ratio 1.5, covers native x 1920..3839 and y
    // 0..1079.
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        if (QRect(g.topLeft(), (QSizeF(g.size()) * s->devicePixelRatio()).toSize()).contains(native))
            return s;
    }
    // A point on no screen counts as on the primary screen, which can itself be null when there
    // are no screens.
    return QGuiApplication::primaryScreen();
}

QPoint FromNative(QPoint native, const QScreen *screen)
{
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    // Only the offset from the screen's origin is scaled: native (2520,300) on that screen gives x
    // 1920 + 600/1.5 = 2320 and y 300/1.5 = 200.
    return origin + (QPointF(native - origin) / ratio).toPoint();
}

QPoint ToNative(QPoint logical)
{
    // A logical point can pick its screen through Qt, whereas a native point needs ScreenOfNative
    // because screenAt works in logical coordinates.
    const QScreen *screen = QGuiApplication::screenAt(logical);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    // Inverse of FromNative: logical (2320,200) on the screen above gives native (2520,300).
    return origin + (QPointF(logical - origin) * ratio).toPoint();
}

// The client area of an X window in the server's pixels, and its frame: the extents the window
// manager states (_NET_FRAME_EXTENTS, top and bottom as they are), else the window it was put
// into, else none. Nothing when the window is gone.
struct NativePlace {
    // Client area in native pixels, its origin in root coordinates.
    QRect client;
    // Distances from the client edges out to the frame edges; zero when neither source gives them.
    QMargins frame;
    // The root window of the screen the window is on, as get_geometry reports it.
    xcb_window_t root = 0;
};

std::optional<NativePlace> QueryPlace(xcb_connection_t *c, xcb_window_t window)
{
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry)
        return std::nullopt;
    // Interned on the first call and kept for the process, so every later connection reuses this
    // value.
    static const xcb_atom_t extentsAtom = Atom(c, "_NET_FRAME_EXTENTS");
    // Both requests go out before either reply is awaited, saving a round trip.
    const auto translate = xcb_translate_coordinates(c, window, geometry->root, 0, 0);
    const auto extents = xcb_get_property(c, 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4);
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, translate, nullptr));
    Reply<xcb_get_property_reply_t> stated(xcb_get_property_reply(c, extents, nullptr));
    // A missing property reply is tolerated, but without the translated origin the client
    // rectangle cannot be placed.
    if (!origin)
        return std::nullopt;
    NativePlace place;
    place.root = geometry->root;
    // get_geometry's x and y are relative to the parent, which under a reparenting window manager
    // is the frame, so the root position comes from the translation instead.
    place.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // Only four 32-bit values are taken as stated extents; any other format or length falls
    // through to the walk up the tree.
    if (stated && stated->format == 32 && xcb_get_property_value_length(stated.get()) == 16) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(stated.get()));
        // Left, right, top, bottom.
        place.frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        return place;
    }
    // No extents stated: the frame is the window's ancestor on the root, where there is one.
    xcb_window_t at = window;
    // The walk stops after 16 levels; if the root is not reached by then, the frame stays zero.
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr));
        // A failed query, or no parent, leaves the frame at zero.
        if (!tree || tree->parent == XCB_WINDOW_NONE)
            break;
        if (tree->parent == tree->root) {
            // A window that is itself a child of the root has no frame window, and its frame stays
            // zero.
            if (at != window) {
                Reply<xcb_get_geometry_reply_t> outer(xcb_get_geometry_reply(c, xcb_get_geometry(c, at), nullptr));
                if (outer) {
                    // A child of the root reports its position at the outer edge of its border, so
                    // the border width is added to reach the inside: x 100, border 1 and client
                    // left 105 give a left margin of 4.
                    const QRect frame(outer->x + outer->border_width, outer->y + outer->border_width, outer->width, outer->height);
                    place.frame = QMargins(place.client.left() - frame.left(), place.client.top() - frame.top(),
                                           frame.right() - place.client.right(), frame.bottom() - place.client.bottom());
                }
            }
            break;
        }
        at = tree->parent;
    }
    return place;
}

// Whether the window manager on the root says it takes this request (_NET_SUPPORTED).
bool WindowManagerSupports(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom)
{
    static const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
    // Reads at most 4096 atoms of the list; any beyond that are not seen.
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!r || r->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    // The value length is in bytes, hence the division by 4 for 32-bit atoms.
    const int n = xcb_get_property_value_length(r.get()) / 4;
    return atom != XCB_ATOM_NONE && std::find(atoms, atoms + n, atom) != atoms + n;
}

// _NET_WM_MOVERESIZE's directions.
constexpr uint32_t kMoveResizeMove = 8, kMoveResizeCancel = 11;

// Builds a _NET_WM_MOVERESIZE client message for `window` and sends it to the root with the
// substructure masks: pointer position in root pixels, direction, button 1, and 1 as the source
// indication.
void SendMoveResize(xcb_connection_t *c, xcb_window_t window, xcb_window_t root, QPoint native, uint32_t direction)
{
    static const xcb_atom_t moveResize = Atom(c, "_NET_WM_MOVERESIZE");
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = moveResize;
    ev.data.data32[0] = uint32_t(native.x());
    ev.data.data32[1] = uint32_t(native.y());
    ev.data.data32[2] = direction;
    ev.data.data32[3] = XCB_BUTTON_INDEX_1;
    ev.data.data32[4] = 1;  // from an application
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    // Flushed at once so the request reaches the server now rather than when the connection next
    // flushes.
    xcb_flush(c);
}

}  // namespace

// Starts from Qt's client and frame geometry as the answer to fall back on, then, when the X
// server answers, takes the position from it and scales the frame margins by the screen's ratio.
WindowPlace ReportedPlace(const QWidget &widget)
{
    const QWidget &top = *widget.window();
    WindowPlace qt{top.geometry(), QMargins()};
    const QRect frame = top.frameGeometry();
    // QRect's right and bottom are inclusive on both rectangles, so the differences come out as
    // whole margins.
    qt.frame = QMargins(qt.client.left() - frame.left(), qt.client.top() - frame.top(), frame.right() - qt.client.right(),
                        frame.bottom() - qt.client.bottom());
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(top);
    if (!c || !window)
        return qt;
    const std::optional<NativePlace> native = QueryPlace(c, window);
    if (!native)
        return qt;
    // The client's centre picks the screen, so the ratio is that of the screen holding the
    // window's middle.
    const QScreen *screen = ScreenOfNative(native->client.center());
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    // Scales a native margin to logical pixels: a 45-pixel top frame at ratio 1.5 becomes 30.
    const auto scaled = [ratio](int v) { return qRound(v / ratio); };
    WindowPlace place;
    // Only the position comes from the server; the size stays Qt's logical size, so the native
    // size is never rounded back.
    place.client = QRect(FromNative(native->client.topLeft(), screen), top.size());
    place.frame = QMargins(scaled(native->frame.left()), scaled(native->frame.top()), scaled(native->frame.right()),
                           scaled(native->frame.bottom()));
    return place;
}

// Queries the pointer against the widget's window for root coordinates and the button mask as the
// server has them now.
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
    // The position is converted on the screen under the pointer; button 1's mask is read as the
    // left button.
    return PointerPlace{FromNative(native, ScreenOfNative(native)), (pointer->mask & XCB_BUTTON_MASK_1) != 0};
}

// Under Wayland the compositor's own move is asked for; under X11 the move request is sent only
// after the window manager lists _NET_WM_MOVERESIZE as supported.
bool HandMoveToWindowManager(QWidget &widget, QPoint grip)
{
    QWidget &top = *widget.window();
    // There is no X connection to ask under Wayland, so the choice is made by platform name.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QWindow *handle = top.windowHandle();
        return handle && handle->startSystemMove();
    }
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(top);
    if (!c || !window)
        return false;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    static const xcb_atom_t moveResize = Atom(c, "_NET_WM_MOVERESIZE");
    if (!geometry || !WindowManagerSupports(c, geometry->root, moveResize))
        return false;
    // The window manager grabs the pointer for the move: the press's grab must go first.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    // The grip is sent in native root pixels, the units the window manager works in.
    SendMoveResize(c, window, geometry->root, ToNative(grip), kMoveResizeMove);
    return true;
}

// Sends the cancel direction with a zero position, without the support check that
// HandMoveToWindowManager makes.
void CancelWindowManagerMove(QWidget &widget)
{
    xcb_connection_t *c = X11Connection();
    const xcb_window_t window = XWindowOf(widget);
    if (!c || !window)
        return;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (geometry)
        SendMoveResize(c, window, geometry->root, QPoint(), kMoveResizeCancel);
}

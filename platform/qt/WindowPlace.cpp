/*
 * Relates Qt's logical coordinates to the X server's native pixels and places top-level windows by
 * the server's own answers. ScreenAtNative picks the screen for a native point, NativeRectOf and
 * HasItsSizeOn relate logical and native sizes, and the placing functions ask the server for the
 * window's place, the pointer and the size hints before handing them to PlaceNativeClient. Without
 * an X connection or native window, ReportedPlace falls back to Qt's geometry, PutWindowPointAt
 * moves through Qt, and the rest do nothing or return nothing.
 */
#include "platform/qt/WindowPlace.h"

#include "platform/qt/NativePlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

using namespace xserver;

// Picks the screen whose native rectangle lies nearest the point, by squared distance to its
// edges; a point inside scores 0, the first screen listed wins ties, and null comes back only
// where Qt lists no screens.
QScreen *ScreenAtNative(QPoint native)
{
    QScreen *nearest = nullptr;
    qint64 best = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect r = NativeRectOf(*screen, screen->geometry());
        // Zero inside the span, else the gap to the nearer edge: a screen covering x 0..1919 and a
        // point at x 2000 give dx 81.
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

// Scales about the screen's logical origin, rounding the top left up and the end down. Example at
// ratio 1.5 and origin 0: left 1 gives 1.5, then 2; right 10 gives end 11, then 16.5, then 16, so
// native right 15.
QRect NativeRectOf(const QScreen &screen, const QRect &logical)
{
    // Qt's coordinates are whole pixels at the ratio, rounded: the pixels that lie wholly inside.
    const QPoint origin = screen.geometry().topLeft();
    const qreal ratio = screen.devicePixelRatio();
    const auto native = [&](int at, int from, bool up) {
        const qreal v = from + (at - from) * ratio;
        // The small epsilon keeps a product that should be whole, but comes out a hair off, from
        // rounding a pixel outward.
        return int(up ? std::ceil(v - 1e-6) : std::floor(v + 1e-6));
    };
    const QPoint topLeft(native(logical.left(), origin.x(), true), native(logical.top(), origin.y(), true));
    const QPoint end(native(logical.right() + 1, origin.x(), false), native(logical.bottom() + 1, origin.y(), false));
    return QRect(topLeft, end - QPoint(1, 1));
}

bool HasItsSizeOn(const QScreen &screen, QSize native, QSize logical)
{
    // Each side is scaled and rounded, so one pixel either way still counts as the same size.
    const QSize there = logical * screen.devicePixelRatio();
    return std::abs(native.width() - there.width()) <= 1 && std::abs(native.height() - there.height()) <= 1;
}

WindowPlace ReportedPlace(const QWidget &widget)
{
    const QWidget &top = *widget.window();
    // Qt's own client rectangle and frame margins, returned as they are where the server cannot be
    // asked.
    WindowPlace qt{top.geometry(), QMargins()};
    const QRect frame = top.frameGeometry();
    qt.frame = QMargins(qt.client.left() - frame.left(), qt.client.top() - frame.top(), frame.right() - qt.client.right(),
                        frame.bottom() - qt.client.bottom());
    xcb_connection_t *c = Connection();
    const xcb_window_t window = WindowOf(top);
    if (!c || !window)
        return qt;
    const std::optional<NativePlace> native = QueryPlace(c, window);
    if (!native)
        return qt;
    // The screen under the client's centre gives the ratio for the frame margins; the client keeps
    // Qt's logical size.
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

void PutWindowPointAt(QWidget &widget, QPointF inClient, QPoint global)
{
    QWidget &top = *widget.window();
    xcb_connection_t *c = Connection();
    const xcb_window_t window = WindowOf(top);
    if (!c || !window) {
        // QWidget::move places a top level's frame, so the client's offset inside the frame is
        // taken off as well.
        top.move(global - inClient.toPoint() - (top.geometry().topLeft() - top.frameGeometry().topLeft()));
        return;
    }
    // All three requests go out before any reply is awaited; the size hints' reply is discarded on
    // each early return so it is not left pending.
    const auto hintsAsked = AskSizeHints(c, window);
    const auto pointerAsked = xcb_query_pointer(c, window);
    const std::optional<NativePlace> native = QueryPlace(c, window);
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerAsked, nullptr));
    const int logicalWidth = top.minimumWidth() > 0 ? top.minimumWidth() : top.width();
    if (!native || !pointer || logicalWidth <= 0) {
        xcb_discard_reply(c, hintsAsked.sequence);
        return;
    }
    // Native pixels per logical pixel, from the widths: a native client 300 wide over a logical
    // 200 gives 1.5, putting the point (10,4) at (15,6) up and left of the pointer.
    const qreal ratio = qreal(native->client.width()) / logicalWidth;
    const QPoint at = QPoint(pointer->root_x, pointer->root_y) - (inClient * ratio).toPoint();
    PlaceNativeClient(c, window, *native, QRect(at, native->client.size()), hintsAsked);
}

void PlaceWindowAt(QWidget &widget, const QRect &native)
{
    xcb_connection_t *c = Connection();
    const xcb_window_t window = WindowOf(widget);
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
    // The screen is handed to Qt only where the size changes.
    if (handle && to && native.size() != place->client.size())
        handle->setScreen(to);
}

std::optional<PointerPlace> ReportedPointer(const QWidget &widget)
{
    xcb_connection_t *c = Connection();
    const xcb_window_t window = WindowOf(widget);
    if (!c || !window)
        return std::nullopt;
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr));
    if (!pointer)
        return std::nullopt;
    const QPoint native(pointer->root_x, pointer->root_y);
    // The pointer's root position is made logical on the screen under it; the flag tells whether
    // the left button is held.
    return PointerPlace{FromNative(native, ScreenAtNative(native)), (pointer->mask & XCB_BUTTON_MASK_1) != 0};
}

bool PlacedAsAsked(const QRect &frame)
{
    // False where the frame's centre is on no screen or the frame leaves that screen's available
    // area.
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    return screen && screen->availableGeometry().contains(frame);
}

std::optional<NativeWindowState> NativeStateOf(const QWidget &widget)
{
    xcb_connection_t *c = Connection();
    const xcb_window_t window = WindowOf(widget);
    if (!c || !window)
        return std::nullopt;
    const auto geometryAsked = xcb_get_geometry(c, window);
    const auto pointerAsked = xcb_query_pointer(c, window);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryAsked, nullptr));
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerAsked, nullptr));
    if (!geometry || !pointer)
        return std::nullopt;
    // The window's origin is translated to root coordinates, since its geometry's position is
    // relative to its parent.
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    return NativeWindowState{QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
                             QPoint(pointer->root_x, pointer->root_y)};
}

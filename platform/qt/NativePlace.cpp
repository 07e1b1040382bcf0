#include "platform/qt/NativePlace.h"

#include <QScreen>

#include <algorithm>
#include <array>
#include <cstring>

namespace xserver {

QPoint FromNative(QPoint native, const QScreen *screen)
{
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    return origin + (QPointF(native - origin) / ratio).toPoint();
}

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

namespace {

// The size hints' fields (ICCCM's WM_SIZE_HINTS, 18 of 32 bits): the flags, the minimum and
// maximum sizes and the window gravity.
constexpr int kHintFlags = 0, kHintMinWidth = 5, kHintMinHeight = 6, kHintMaxWidth = 7, kHintMaxHeight = 8, kHintWidthStep = 9,
              kHintHeightStep = 10, kHintBaseWidth = 15, kHintBaseHeight = 16, kHintGravity = 17, kHintFields = 18;
constexpr uint32_t kHintMinGiven = 1u << 4, kHintMaxGiven = 1u << 5, kHintGravityGiven = 1u << 9;

void SetSizeHints(xcb_connection_t *c, xcb_window_t window, const uint32_t (&hints)[kHintFields])
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, kHintFields, hints);
}

}  // namespace

xcb_get_property_cookie_t AskSizeHints(xcb_connection_t *c, xcb_window_t window)
{
    return xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, kHintFields);
}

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

}  // namespace xserver

#include "platform/qt/ScreenChanges.h"

#include "platform/qt/WindowHolds.h"
#include "platform/qt/WindowPlace.h"
#include "platform/qt/XServer.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <utility>

using namespace xserver;

namespace {

// The ConfigureNotify events of one top-level window that Qt is not to take in (see
// KeepScreenChangesFromQt).
class ScreenChangeKeeper : public QAbstractNativeEventFilter {
public:
    ScreenChangeKeeper(QWidget &top, xcb_connection_t *c, std::function<void(bool)> moved)
        : m_top(&top), m_c(c), m_moved(std::move(moved))
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!m_top || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
            return false;
        const xcb_window_t window = WindowOf(*m_top);
        return window && Kept(*static_cast<const xcb_configure_notify_event_t *>(message), window);
    }

private:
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
};

}  // namespace

void KeepScreenChangesFromQt(QWidget &widget, std::function<void(bool dragged)> moved)
{
    xcb_connection_t *c = Connection();
    if (!c)
        return;
    // One for the window's life, with the application's.
    auto *keeper = new ScreenChangeKeeper(*widget.window(), c, moved);
    QCoreApplication::instance()->installNativeEventFilter(keeper);
    QObject::connect(widget.window(), &QObject::destroyed, QCoreApplication::instance(), [keeper] {
        QCoreApplication::instance()->removeNativeEventFilter(keeper);
        delete keeper;
    });
    // Installed after this filter, the follower of holds is asked first, and so reads every event,
    // the ones kept from Qt here too.
    FollowHolds(widget, std::move(moved));
}

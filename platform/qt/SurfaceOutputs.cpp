#include "platform/qt/SurfaceOutputs.h"

#include "platform/qt/ScreenFit.h"

#include <QGuiApplication>
#include <QList>
#include <QMetaMethod>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#ifdef ZK_HAVE_QT_PRIVATE_HEADERS
#include <private/qobject_p.h>
#include <private/qobject_p_p.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#endif

#include <cstring>
#include <utility>

namespace {

#ifdef ZK_HAVE_QT_PRIVATE_HEADERS
constexpr char kWatcher[] = "zk-surface-outputs";

bool Is(const QObject *object, const char *className)
{
    return object && std::strcmp(object->metaObject()->className(), className) == 0;
}

// Qt's surface object of a window: the one whose signal of a change of its outputs the platform
// window takes (QWaylandSurface::screensChanged, connected to QWaylandWindow::handleScreensChanged).
QObject *SurfaceOf(const QWindow &window)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || !CScreenFit::CanSetScreenFactors())
        return nullptr;
    auto *platformWindow = dynamic_cast<QObject *>(window.handle());
    if (!Is(platformWindow, "QtWaylandClient::QWaylandWindow"))
        return nullptr;
    const QObjectPrivate::ConnectionData *connections = QObjectPrivate::get(platformWindow)->connections.loadRelaxed();
    for (const QObjectPrivate::Connection *c = connections ? connections->senders : nullptr; c; c = c->next)
        if (Is(c->sender, "QtWaylandClient::QWaylandSurface"))
            return c->sender;
    return nullptr;
}
#endif

}  // namespace

void WatchSurfaceOutputs(const QWindow &window, QObject *context, std::function<void()> changed)
{
#ifdef ZK_HAVE_QT_PRIVATE_HEADERS
    QObject *surface = SurfaceOf(window);
    if (!surface || surface->findChild<QTimer *>(QLatin1String(kWatcher), Qt::FindDirectChildrenOnly))
        return;
    const QMetaObject *meta = surface->metaObject();
    const int signal = meta->indexOfSignal("screensChanged()");
    if (signal < 0)
        return;
    // A zero timer of the surface's own: the enter and leave of one move come as one call, after
    // Qt took them in, and the watch goes with the surface.
    auto *burst = new QTimer(surface);
    burst->setObjectName(QLatin1String(kWatcher));
    burst->setSingleShot(true);
    burst->setInterval(0);
    QObject::connect(surface, meta->method(signal), burst, burst->metaObject()->method(burst->metaObject()->indexOfSlot("start()")));
    QObject::connect(burst, &QTimer::timeout, context, std::move(changed));
#else
    Q_UNUSED(window);
    Q_UNUSED(context);
    Q_UNUSED(changed);
#endif
}

QScreen *OutputEnteredLast(const QWindow &window)
{
#ifdef ZK_HAVE_QT_PRIVATE_HEADERS
    const QObject *surface = SurfaceOf(window);
    if (!surface)
        return nullptr;
    // Qt 6.4's surface object: QObject, then the protocol's wl_surface wrapper (its table of
    // virtual functions and its wl_surface), then the list of the outputs entered, in that order.
    const auto &entered = *reinterpret_cast<const QList<const QPlatformScreen *> *>(
        reinterpret_cast<const char *>(surface) + sizeof(QObject) + 2 * sizeof(void *));
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (entered.size() < 1 || entered.size() > screens.size())
        return nullptr;
    QScreen *last = nullptr;
    for (const QPlatformScreen *output : entered) {
        last = nullptr;
        for (QScreen *screen : screens)
            if (screen->handle() == output)
                last = screen;
        if (!last)
            return nullptr;  // no screen of Qt's: not the list
    }
    return last;
#else
    Q_UNUSED(window);
    return nullptr;
#endif
}

#include "platform/qt/WaylandOutputs.h"

#include <QGuiApplication>
#include <QPointer>

#ifdef ZK_HAVE_WAYLAND_CLIENT
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>
#include <wayland-client.h>

#include <cstring>
#include <utility>
#endif

#ifdef ZK_HAVE_WAYLAND_CLIENT
namespace {

// One watcher per call, kept for the connection's life (the process's): its proxies are on Qt's
// default queue, which Qt dispatches on the UI thread.
struct Watcher {
    QPointer<QObject> receiver;
    std::function<void()> told;
};

void OutputDone(void *data, wl_output *)
{
    auto *watcher = static_cast<Watcher *>(data);
    if (!watcher->receiver)
        return;
    // Once Qt has taken in what the same word told it (a screen's new geometry, which the
    // application hears of first).
    QMetaObject::invokeMethod(
        watcher->receiver,
        [watcher] {
            QWindowSystemInterface::flushWindowSystemEvents();
            watcher->told();
        },
        Qt::QueuedConnection);
}

const wl_output_listener kOutputListener = {
    [](void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *, int32_t) {},
    [](void *, wl_output *, uint32_t, int32_t, int32_t, int32_t) {},
    OutputDone,
    [](void *, wl_output *, int32_t) {},
    nullptr,  // name and description: version 4, not bound
    nullptr,
};

void Global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    if (std::strcmp(interface, wl_output_interface.name) != 0 || version < 2)
        return;
    // Version 2 has the scale and the done event.
    auto *output = static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    wl_output_add_listener(output, &kOutputListener, data);
}

const wl_registry_listener kRegistryListener = {Global, [](void *, wl_registry *, uint32_t) {}};

}  // namespace
#endif

void WhenWaylandOutputsTell(QObject *receiver, std::function<void()> told)
{
#ifdef ZK_HAVE_WAYLAND_CLIENT
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display)
        return;
    auto *watcher = new Watcher{receiver, std::move(told)};
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, watcher);
    wl_display_flush(display);
#else
    Q_UNUSED(receiver);
    Q_UNUSED(told);
#endif
}

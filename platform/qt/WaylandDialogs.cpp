#include "platform/qt/WaylandDialogs.h"

#include <QGuiApplication>
#include <QEvent>
#include <QWindow>

#ifdef ZK_HAVE_WAYLAND_CLIENT
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <cstring>

namespace {

// GTK's shell protocol (gtk-shell.xml), the part of its version 1 used here: a gtk_surface1 of a
// wl_surface (gtk_shell1 request 0) and its set_modal (gtk_surface1 request 1). Each interface
// declares its requests up to those and its events of version 1.
extern const wl_interface kGtkSurface1;
const wl_interface *const kGetGtkSurfaceTypes[] = {&kGtkSurface1, &wl_surface_interface};
const wl_interface *const kNoTypes[6] = {};
const wl_message kGtkShellRequests[] = {{"get_gtk_surface", "no", const_cast<const wl_interface **>(kGetGtkSurfaceTypes)}};
const wl_message kGtkShellEvents[] = {{"capabilities", "u", const_cast<const wl_interface **>(kNoTypes)}};
const wl_interface kGtkShell1 = {"gtk_shell1", 1, 1, kGtkShellRequests, 1, kGtkShellEvents};
const wl_message kGtkSurfaceRequests[] = {{"set_dbus_properties", "?s?s?s?s?s?s", const_cast<const wl_interface **>(kNoTypes)},
                                          {"set_modal", "", const_cast<const wl_interface **>(kNoTypes)}};
const wl_message kGtkSurfaceEvents[] = {{"configure", "a", const_cast<const wl_interface **>(kNoTypes)}};
const wl_interface kGtkSurface1 = {"gtk_surface1", 1, 2, kGtkSurfaceRequests, 1, kGtkSurfaceEvents};
constexpr uint32_t kGetGtkSurface = 0, kSetModal = 1;

// The gtk_surface1 of a shown window's surface, kept while the window shows: Qt makes the window a
// new surface each time it is shown, and destroys it when the window hides.
class GtkSurface final : public QObject {
public:
    GtkSurface(QWindow &window, wl_proxy *gtkSurface) : QObject(&window), m_gtkSurface(gtkSurface)
    {
        setObjectName(QStringLiteral("_zk_gtkSurface"));
        window.installEventFilter(this);
    }
    ~GtkSurface() override { wl_proxy_destroy(m_gtkSurface); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide) {
            // Gone at once for a showing that follows within the same turn of the event loop.
            setObjectName(QString());
            deleteLater();
        }
        return false;
    }

private:
    wl_proxy *m_gtkSurface;
};

// The compositor's gtk_shell1 (none where it offers none), bound on a queue of its own, found once
// with one round trip on that queue: Qt's own queue is never dispatched here. The compositor's
// events to it and its surfaces are read and dropped there.
struct GtkShell {
    wl_event_queue *queue = nullptr;
    wl_proxy *shell = nullptr;
};

GtkShell &ShellOf(wl_display *display)
{
    static GtkShell gtk = [display] {
        GtkShell found;
        found.queue = wl_display_create_queue(display);
        auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), found.queue);
        wl_registry *registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        static const wl_registry_listener listener = {
            [](void *data, wl_registry *r, uint32_t name, const char *interface, uint32_t) {
                auto *shell = static_cast<wl_proxy **>(data);
                if (!*shell && std::strcmp(interface, kGtkShell1.name) == 0)
                    *shell = static_cast<wl_proxy *>(wl_registry_bind(r, name, &kGtkShell1, 1));
            },
            [](void *, wl_registry *, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, &found.shell);
        wl_display_roundtrip_queue(display, found.queue);
        wl_registry_destroy(registry);
        return found;
    }();
    return gtk;
}

}  // namespace
#endif

void TellTheCompositorItIsAModalDialog(QWindow &window)
{
#ifdef ZK_HAVE_WAYLAND_CLIENT
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    auto *surface = native ? static_cast<wl_proxy *>(native->nativeResourceForWindow("surface", &window)) : nullptr;
    if (!display || !surface)
        return;
    const GtkShell &gtk = ShellOf(display);
    wl_display_dispatch_queue_pending(display, gtk.queue);
    if (!gtk.shell)
        return;
    // One gtk_surface1 a surface (a second is a protocol error, which ends the program).
    if (window.findChild<QObject *>(QStringLiteral("_zk_gtkSurface"), Qt::FindDirectChildrenOnly))
        return;
    wl_proxy *gtkSurface = wl_proxy_marshal_constructor(gtk.shell, kGetGtkSurface, &kGtkSurface1, nullptr, surface);
    if (!gtkSurface)
        return;
    wl_proxy_marshal(gtkSurface, kSetModal);
    new GtkSurface(window, gtkSurface);
#else
    Q_UNUSED(window);
#endif
}

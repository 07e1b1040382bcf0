// A pointer for a headless Wayland compositor that has none: made through the compositor's virtual
// pointer manager (zwlr_virtual_pointer_manager_v1, which sway offers), so that the seat has a
// pointer and its clients get pointer events. The tests then move and press it with the
// compositor's own commands (swaymsg seat seat0 cursor ...). Prints "ready" once the pointer is
// there and keeps it until its standard input closes.
//
// The two interfaces are declared here as the protocol describes them (requests only).
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

extern const wl_interface zwlr_virtual_pointer_v1_interface;

namespace {

const wl_interface *g_none[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface *g_create[] = {&wl_seat_interface, &zwlr_virtual_pointer_v1_interface};
const wl_interface *g_createWithOutput[] = {&wl_seat_interface, &wl_output_interface, &zwlr_virtual_pointer_v1_interface};

const wl_message g_pointerRequests[] = {
    {"motion", "uff", g_none},        {"motion_absolute", "uuuuu", g_none}, {"button", "uuu", g_none},
    {"axis", "uuf", g_none},          {"frame", "", g_none},                {"axis_source", "u", g_none},
    {"axis_stop", "uu", g_none},      {"axis_discrete", "uufi", g_none},    {"destroy", "", g_none},
};

const wl_message g_managerRequests[] = {
    {"create_virtual_pointer", "?on", g_create},
    {"destroy", "", g_none},
    {"create_virtual_pointer_with_output", "2?o?on", g_createWithOutput},
};

const wl_interface g_managerInterface = {"zwlr_virtual_pointer_manager_v1", 2, 3, g_managerRequests, 0, nullptr};

struct Globals {
    wl_seat *seat = nullptr;
    wl_proxy *manager = nullptr;
};

void OnGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *g = static_cast<Globals *>(data);
    if (std::strcmp(interface, "wl_seat") == 0 && !g->seat)
        g->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, g_managerInterface.name) == 0 && !g->manager)
        g->manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &g_managerInterface, 1));
}

void OnGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener g_registryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

extern const wl_interface zwlr_virtual_pointer_v1_interface = {"zwlr_virtual_pointer_v1", 2, 9, g_pointerRequests, 0,
                                                               nullptr};

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &g_registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "the compositor offers no seat or no virtual pointer manager\n");
        return 1;
    }
    wl_proxy *pointer = wl_proxy_marshal_constructor(globals.manager, 0, &zwlr_virtual_pointer_v1_interface,
                                                     globals.seat, nullptr);
    if (!pointer || wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "no virtual pointer\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    wl_display_disconnect(display);
    return 0;
}

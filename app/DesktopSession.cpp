/*
 * Detects a start with no desktop session. While a guard lives, it turns Qt's fatal platform
 * failure into a one-line message and exit code 1. The guard installs a handler that keeps every
 * non-fatal message. When the guard is destroyed, it restores the previous handler and passes each
 * kept message to it in arrival order, then clears the list.
 */
#include "app/DesktopSession.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

bool IsSet(const char *name)
{
    const char *value = std::getenv(name);
    // A variable set to the empty string counts as unset.
    return value && *value;
}

// Qt's messages while the guard lives, with what their context points to.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};
QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage> g_held;

void Hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        // Qt found no platform it could open: its message blames the installation.
        const std::string line = NoDesktopSessionLine() + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        // _Exit ends the process at once, without destructors or atexit handlers, so the held
        // messages are never said.
        std::_Exit(1);
    }
    // The context's strings are copied, with null pointers kept as empty strings, so a held
    // message does not depend on the context's pointers after Hold returns.
    g_held.push_back({type, context.file ? context.file : "", context.function ? context.function : "",
                      context.category ? context.category : "", context.line, text});
}

}  // namespace

bool DesktopSessionMissing(int argc, char **argv)
{
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"))
        return false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platform" || arg == "--platform")
            return false;
    }
    return true;
}

std::string NoDesktopSessionLine()
{
    std::string where;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        // Set variables are listed in this order, joined by ", ", for example "DISPLAY=:1,
        // QT_QPA_PLATFORM=xcb".
        if (IsSet(name))
            where += std::string(where.empty() ? "" : ", ") + name + "=" + std::getenv(name);
    }
    if (where.empty())
        return "zk470 needs a desktop session to show its window: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return "zk470 needs a desktop session to show its window: none could be reached (" + where + ")";
}

CDesktopSessionGuard::CDesktopSessionGuard() { g_previous = qInstallMessageHandler(Hold); }

CDesktopSessionGuard::~CDesktopSessionGuard()
{
    qInstallMessageHandler(g_previous);
    for (const HeldMessage &m : g_held) {
        const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
        g_previous(m.type, context, m.text);
    }
    g_held.clear();
}

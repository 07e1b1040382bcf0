#pragma once
// The desktop session the program shows its window in. Without one Qt stops the program with an
// abort and a message that blames its installation; the program says instead, in one line on
// stderr, that it needs a desktop session, and ends with exit code 1.

#include <string>

// True when Qt would choose its platform itself (no QT_QPA_PLATFORM, no -platform argument) and
// neither DISPLAY nor WAYLAND_DISPLAY is set: there is no session to try. A platform the user
// chose (offscreen, say) is left to Qt.
bool DesktopSessionMissing(int argc, char **argv);

// The line said when no desktop session can be reached, naming the variables as they are.
std::string NoDesktopSessionLine();

// While it lives, Qt's failure to open its platform (a session named but not reached) says the
// line and ends the program with exit code 1. Qt's messages meanwhile are held: on that failure
// they are left out, else they are said as Qt would have said them when the guard goes.
class CDesktopSessionGuard {
public:
    CDesktopSessionGuard();
    ~CDesktopSessionGuard();
    CDesktopSessionGuard(const CDesktopSessionGuard &) = delete;
    CDesktopSessionGuard &operator=(const CDesktopSessionGuard &) = delete;
};

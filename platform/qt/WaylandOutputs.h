#pragma once
// What a Wayland compositor tells of its outputs, heard on Qt's own connection. Qt 6.4 takes an
// output's new scale in silence where the output's logical size stays (mutter's layout in
// physical pixels): no screen signal, and its windows keep the old scale. UI thread only.

#include <QObject>

#include <functional>

// Calls `told` (queued, on the receiver's thread, while it lives) each time the compositor has told
// all of an output's properties (wl_output.done): once for each output soon after this call, and
// again at each change, such as its scale; after what Qt made of the same word reached the
// application (a screen's geometry changed). Does nothing off Wayland or where the program was built
// without libwayland-client.
void WhenWaylandOutputsTell(QObject *receiver, std::function<void()> told);

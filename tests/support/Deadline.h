#pragma once
// The suite's one deadline: how long a test waits for anything a server, a window manager or the
// program must do. It bounds a wait that fails; a wait that succeeds ends as soon as its condition
// holds, so the deadline costs nothing on a quiet machine and holds on a busy one.

constexpr int kTestDeadlineMs = 60000;

#pragma once
// The suite's one deadline: how long a test waits for anything a server, a window manager or the
// program must do. It bounds a wait that fails; a wait that succeeds ends as soon as its condition
// holds, so the deadline costs nothing on a quiet machine and holds on a busy one. CMake reads the
// value here (tests/CMakeLists.txt): ctest waits as long for a test program to list its tests, and
// the set-up test for make.

constexpr int kTestDeadlineMs = 60000;

#pragma once
// For tests only; nothing of the program includes it. Lets a test stop a save at one of its steps
// (to kill the process there), see what it syncs, and make the temporary file by name, as on a
// file system without unnamed files (platform/RegularFile.h, ReplaceFile).

#include <functional>

enum class ReplaceStep {
    TemporaryMade,   // made by name, not marked yet (never for an unnamed one)
    TemporaryOpen,   // the temporary file is open and locked, nothing written yet
    TemporaryNamed,  // it is whole and has its name: the rename over the file follows
    Renamed,         // it is the file now, still with the marks of a temporary file
};

struct ReplaceFileSteps {
    bool namedTemporary = false;           // make the temporary file by name from the start
    std::function<void(ReplaceStep)> at;  // called at each step, in the saving thread
    // Called with each descriptor a save has just synced (the new file, its folder after the
    // rename, a folder that holds one the save made), in the saving thread; where a folder cannot
    // be read, with the new file or folder, synced again after the rename, and then, on a thread of
    // its own, with the descriptor through which its whole file system was synced.
    std::function<void(int fd)> synced;
};

// Every save of the process takes these steps until nullptr is set; `steps` must outlive that.
void SetReplaceFileSteps(const ReplaceFileSteps *steps);

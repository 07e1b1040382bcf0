#pragma once
// What the tests of the settings store reach inside it.

#include "platform/RegularFile.h"
#include "platform/Settings.h"

#include <mutex>
#include <sys/stat.h>

struct FileSettingsTestAccess {
    // Gives the kept version the stamp the file has now, as a file system with coarse times leaves
    // it when another writer changed the file within one tick. False when nothing is kept.
    static bool TakeFileStampForKeptVersion(CFileSettings &settings)
    {
        std::lock_guard guard(settings.m_mutex);
        struct stat st {};
        if (!settings.m_cache || !settings.m_stamp || ::stat(settings.m_path.c_str(), &st) != 0)
            return false;
        settings.m_stamp = StampOf(st);
        return true;
    }
};

#pragma once
// What a bench of the view needs around it: the settings in memory, message boxes that answer by
// script, the simulated device on the in-process HID transport and the record tree. The settings
// are the program's from the first member on, and until the rig goes.

#include "model/KTV_Data.h"
#include "platform/Settings.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/support/TestDoubles.h"

namespace benchkit {

struct MemorySettingsInUse : CMemorySettings {
    MemorySettingsInUse() { SetAppSettings(this); }
    ~MemorySettingsInUse() { SetAppSettings(nullptr); }
    MemorySettingsInUse(const MemorySettingsInUse &) = delete;
    MemorySettingsInUse &operator=(const MemorySettingsInUse &) = delete;
};

struct ViewBenchRig {
    MemorySettingsInUse settings;
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scoped{boxes};
    zksim::Device dev;
    zksim::HidDevice hid{dev};
    CKTV_Data doc;
};

}  // namespace benchkit

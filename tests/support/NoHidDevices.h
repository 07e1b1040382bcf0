#pragma once
// A USB bus with no device of ours on it, for a program or view started without hardware.

#include "link/UsbHid.h"

#include <memory>
#include <string>
#include <vector>

class CNoHidDevices : public IHidBackend {
public:
    std::vector<HidDeviceInfo> Enumerate() override { return {}; }
    std::unique_ptr<IHidHandle> Open(const std::string &, OpenError &error) override
    {
        error = OpenError::NotFound;
        return nullptr;
    }
};

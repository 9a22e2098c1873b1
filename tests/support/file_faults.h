// Failing file calls on purpose, through the seam of the engine built for tests (zuv_file_faults).
#pragma once

#include <filesystem>
#include <functional>

#include "zuv/io/file_fault_seam_internal.h"

namespace zuv::testing {

using native::FileCall;

// Returns the error to fail a call with, or 0 to let it run. Called from any thread.
using FaultInjector = std::function<int(FileCall call, const std::filesystem::path& path)>;

// Installs an injector for as long as it lives, so a test that ends early cannot leak its fault into
// the tests after it.
class InjectedFaults {
public:
    explicit InjectedFaults(FaultInjector injector);
    ~InjectedFaults();
    InjectedFaults(const InjectedFaults&) = delete;
    InjectedFaults& operator=(const InjectedFaults&) = delete;
};

}  // namespace zuv::testing

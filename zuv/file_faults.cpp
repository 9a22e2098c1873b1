/*
 * Keeps one process-wide fault injector in a function-local static, created on first use.
 * InjectedFault returns 0 while none is set.
 */
#include "zuv/file_faults.h"

#include <utility>

namespace zuv {

namespace {
FaultInjector& Injector() {
    static FaultInjector injector;
    return injector;
}
}  // namespace

void SetFaultInjector(FaultInjector injector) { Injector() = std::move(injector); }

int InjectedFault(FileCall call, const std::filesystem::path& path) {
    const FaultInjector& injector = Injector();
    return injector ? injector(call, path) : 0;
}

}  // namespace zuv

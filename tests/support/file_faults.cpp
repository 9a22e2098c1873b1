#include "tests/support/file_faults.h"

#include <memory>
#include <mutex>
#include <utility>

namespace zuv {

namespace {
std::mutex injectorLock;
std::shared_ptr<const testing::FaultInjector> injector;

std::shared_ptr<const testing::FaultInjector> CurrentInjector() {
    std::lock_guard lock(injectorLock);
    return injector;
}
}  // namespace

namespace testing {
InjectedFaults::InjectedFaults(FaultInjector faults) {
    std::lock_guard lock(injectorLock);
    injector = std::make_shared<const FaultInjector>(std::move(faults));
}

InjectedFaults::~InjectedFaults() {
    std::lock_guard lock(injectorLock);
    injector.reset();
}
}  // namespace testing

namespace native {
// The injector is called outside the lock, so that it may take its time or count calls of its own.
int InjectedFault(FileCall call, const std::filesystem::path& path) {
    std::shared_ptr<const testing::FaultInjector> current = CurrentInjector();
    return current && *current ? (*current)(call, path) : 0;
}
}  // namespace native

}  // namespace zuv

// zuv test: decides every stored file exactly as extract into an empty folder would, writes nothing,
// reports every bad entry, and warns of damage that extraction tolerates.
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/display_text.h"
#include "cli/messages.h"
#include "cli/open_package.h"
#include "cli/platform.h"
#include "cli/stop_signals.h"
#include "zuv/unpack/unpack.h"

namespace zuv::cli {

namespace {

class TestReporter : public UnpackObserver {
public:
    std::size_t good = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    std::size_t damaged = 0;

    void EntryWritten(std::int32_t, const PackageEntry&, const std::filesystem::path&) override { ++good; }

    void EntrySkipped(std::int32_t, const PackageEntry& entry, SkipReason reason) override {
        WarnSkipped(entry.Name, reason);
        ++skipped;
    }

    // One bad entry does not make the others bad: report it and go on.
    void EntryFailed(std::int32_t, const PackageEntry& entry, const Error& failure) override {
        std::fputs((DisplayName(entry.Name) + ": " + failure.what() + "\n").c_str(), stderr);
        ++failed;
    }

    void DamageTolerated(std::int32_t, const PackageEntry& entry, ToleratedDamage damage) override {
        WarnDamage(entry.Name, damage);
        ++damaged;
    }
};

}  // namespace

int RunTest(const TestOptions& options) {
    TestReporter reporter;
    UnpackOptions check;
    check.mode = UnpackMode::Check;
    check.continueAfterFailure = true;
    StopSignals stopSignals;
    check.stopRequested = &StopSignals::Requested;
    // A package that cannot be opened or walked is unusable: that failure ends the command. The
    // directory is walked, not held. Into the current folder, as `zuv extract` without -o, so the paths
    // in failures are the same.
    std::size_t count = 0;
    const std::optional<UnpackOutcome> outcome =
        UnpackPackage(ArgumentPath(options.package), ".", &reporter, check,
                      [&](const PackageDirectory& header, std::uint64_t) {
                          count = static_cast<std::size_t>(header.EntryCount);
                      });
    if (!outcome) throw NotAPackage(options.package);
    if (*outcome == UnpackOutcome::Stopped) return StopSignals::ExitStatus();

    std::cout << count << (count == 1 ? " entry" : " entries") << " tested: " << reporter.good << " OK, "
              << reporter.failed << " failed";
    if (reporter.skipped > 0) std::cout << ", " << reporter.skipped << " skipped";
    if (reporter.damaged > 0) std::cout << ", " << reporter.damaged << " with warnings";
    std::cout << '\n';
    return reporter.failed == 0 && reporter.skipped == 0 ? ExitSuccess : ExitFailure;
}

}  // namespace zuv::cli

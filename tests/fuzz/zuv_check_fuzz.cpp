// Any bytes as a package: the check of an unpack against the unpack itself into an empty folder.
//
// `zuv test` and every "would this unpack?" answer rest on the check deciding exactly as the disk
// does, without touching it; the check reasons about the tree from what the run would have made, so
// it can drift from the disk's real answers (a file where a folder goes, a name that names a folder,
// damage before Size). Both runs must end alike (both complete, or the same zuv::Error) with the same
// account of each entry, and the check must leave the destination empty. It is done once stopping at
// the first failure and once going on after failures, as `zuv test` does. DamageTolerated belongs to
// the check alone and is not compared.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "zuv/common/errors.h"
#include "zuv/unpack/unpack.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t MaxTotalSize = 4u << 20;  // bytes written per input, at most

// The account of one run as text, one line per event, so that a difference prints readably.
class Account final : public zuv::UnpackObserver {
public:
    void EntrySkipped(std::int32_t index, const zuv::PackageEntry&, zuv::SkipReason reason) override {
        text += "skipped " + std::to_string(index) + ": " + zuv::SkipReasonText(reason) + "\n";
    }
    void EntryWritten(std::int32_t index, const zuv::PackageEntry&, const fs::path& file) override {
        text += "written " + std::to_string(index) + ": " + file.string() + "\n";
    }
    void EntryFailed(std::int32_t index, const zuv::PackageEntry&, const zuv::Error& failure) override {
        text += "failed " + std::to_string(index) + ": " + failure.what() + "\n";
    }
    std::string text;
};

std::string Run(const fs::path& package, const zuv::PackageDirectory& directory, const fs::path& destination,
                zuv::UnpackMode mode, bool continueAfterFailure) {
    Account account;
    zuv::UnpackOptions options;
    options.mode = mode;
    options.continueAfterFailure = continueAfterFailure;
    try {
        zuv::Unpack(package, directory.Entries, directory.EntryCount, destination, &account, options);
        account.text += "completed\n";
    } catch (const zuv::Error& failure) {
        account.text += std::string("ended: ") + failure.what() + "\n";
    }
    return account.text;
}

void Compare(const fs::path& package, const zuv::PackageDirectory& directory, const fs::path& destination,
             bool continueAfterFailure) {
    const std::string check =
        Run(package, directory, destination, zuv::UnpackMode::Check, continueAfterFailure);
    if (!fs::is_empty(destination)) zuv::fuzz::Violation("the check wrote into the destination:\n" + check);
    const std::string write =
        Run(package, directory, destination, zuv::UnpackMode::Write, continueAfterFailure);
    if (check != write) {
        zuv::fuzz::Violation(std::string("check and unpack differ") +
                             (continueAfterFailure ? " (going on after failures)" : "") + "\n-- check:\n" +
                             check + "-- unpack:\n" + write);
    }
    fs::remove_all(destination);
    fs::create_directory(destination);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path package = zuv::fuzz::ScratchFolder() / "package.zuv";
    static const fs::path destination = zuv::fuzz::ScratchFolder() / "destination";
    zuv::fuzz::WriteBytes(package, data, size);
    const std::optional<zuv::PackageDirectory> directory =
        zuv::fuzz::DirectoryWithinBudget(package, MaxTotalSize);
    if (!directory) return 0;

    fs::create_directory(destination);
    Compare(package, *directory, destination, false);
    Compare(package, *directory, destination, true);
    fs::remove_all(destination);
    return 0;
}

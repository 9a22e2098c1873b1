// Any bytes as a package, unpacked to disk: the engine may write below the package folder only.
//
// Stored names are the one thing in a package that decides where bytes land, so an escape (a name the
// safety check lets through, a folder made outside, a file written through something the run itself
// made) is the worst fault this program can have. Each run unpacks into a fresh destination beside a
// sentinel file, written once, and the package itself; afterwards the folder holding all three must hold
// exactly them, unchanged, the destination nothing but the package folder, and the package folder no
// temporary file (an output appears whole or not at all). Only a zuv::Error is an expected failure:
// anything else thrown ends the run as a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "zuv/common/errors.h"
#include "zuv/io/output_file_internal.h"
#include "zuv/unpack/unpack.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t MaxTotalSize = 4u << 20;  // bytes written per input, at most
const std::string SentinelText = "left alone by every unpack\n";

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string Join(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += " \"" + name + "\"";
    return text;
}

void CheckNothingEscaped(const fs::path& parent, const std::set<std::string>& before,
                         const fs::path& sentinel, const fs::path& package, const std::string& packageBytes,
                         const fs::path& destination) {
    if (const std::set<std::string> after = Listing(parent); after != before) {
        zuv::fuzz::Violation("the folder of the package held" + Join(before) + ", now" + Join(after));
    }
    if (zuv::fuzz::ReadBytes(sentinel) != SentinelText) zuv::fuzz::Violation("the sentinel file changed");
    if (zuv::fuzz::ReadBytes(package) != packageBytes) zuv::fuzz::Violation("the package changed");
    if (const std::set<std::string> made = Listing(destination);
        !made.empty() && made != std::set<std::string>{"package"}) {
        zuv::fuzz::Violation("the destination holds" + Join(made) + " besides the package folder");
    }
    const fs::path packageFolder = destination / "package";
    if (fs::is_symlink(packageFolder)) zuv::fuzz::Violation("the package folder is a link");
    if (!fs::exists(packageFolder)) return;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(packageFolder)) {
        if (entry.is_symlink()) zuv::fuzz::Violation("a link was made: " + entry.path().string());
        if (zuv::IsTemporaryName(entry.path().filename())) {
            zuv::fuzz::Violation("a temporary file was left: " + entry.path().string());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path parent = zuv::fuzz::ScratchFolder() / "unpack";
    static const fs::path sentinel = parent / "sentinel.txt";
    static const fs::path package = parent / "package.zuv";
    static const fs::path destination = parent / "destination";
    static const bool prepared = [] {
        fs::create_directories(parent);
        zuv::fuzz::WriteBytes(sentinel, reinterpret_cast<const std::uint8_t*>(SentinelText.data()),
                              SentinelText.size());
        return true;
    }();
    (void)prepared;
    const std::string packageBytes(reinterpret_cast<const char*>(data), size);
    zuv::fuzz::WriteBytes(package, data, size);
    fs::create_directory(destination);
    const std::set<std::string> before = Listing(parent);

    const std::optional<zuv::PackageDirectory> directory =
        zuv::fuzz::DirectoryWithinBudget(package, MaxTotalSize);
    if (directory) {
        try {
            zuv::Unpack(package, directory->Entries, directory->EntryCount, destination);
        } catch (const zuv::Error&) {
            // a damaged entry or a name no file can have ends the run; what it wrote is checked all the same
        }
        CheckNothingEscaped(parent, before, sentinel, package, packageBytes, destination);
    }
    fs::remove_all(destination);
    return 0;
}

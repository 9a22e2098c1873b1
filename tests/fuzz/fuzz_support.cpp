/*
 * Gives each fuzz target a per-process scratch folder, writes input bytes to disk and reads them
 * back, skips packages that would inflate too much, and reports broken invariants by trapping.
 * ScratchFolder creates the folder on first call through a function-local static, whose destructor
 * removes it at normal exit. DirectoryWithinBudget treats a thrown Error the same as an
 * over-budget package.
 */
#include "tests/fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "zuv/read/directory_walk.h"
#include "zuv/common/errors.h"
#include "zuv/unpack/unpack.h"

namespace zuv::fuzz {

namespace fs = std::filesystem;

namespace {

fs::path ScratchBase() {
    // An empty TMPDIR counts as unset.
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
    std::error_code ignored;
    if (fs::is_directory("/dev/shm", ignored)) return "/dev/shm";
    return "/tmp";
}

class Scratch {
public:
    Scratch() {
        std::string pattern = (ScratchBase() / "zuv-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so pattern holds the created path afterwards.
        if (!mkdtemp(pattern.data()))
            Violation("cannot make a scratch folder below " + ScratchBase().string());
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

const fs::path& ScratchFolder() {
    // Created on the first call and destroyed at normal exit, which removes the folder.
    static const Scratch scratch;
    return scratch.path();
}

void WriteBytes(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed open or write leaves the stream failed, so this one test catches both.
    if (!out.flush()) Violation("cannot write " + path.string());
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<PackageDirectory> DirectoryWithinBudget(const fs::path& path, std::uint64_t maxTotalSize) {
    std::optional<PackageDirectory> directory;
    try {
        directory = ReadPackageDirectory(path);
    } catch (const Error&) {
        return std::nullopt;
    }
    // Example: a 4 MiB budget with entries inflating to 5 MiB in all gives nullopt.
    if (directory && UnpackTotalBytes(directory->Entries, directory->EntryCount) > maxTotalSize)
        return std::nullopt;
    return directory;
}

void Violation(std::string_view what) {
    std::fprintf(stderr, "\n==== fuzz invariant broken ====\n%.*s\n", static_cast<int>(what.size()),
                 what.data());
    std::fflush(stderr);
    // The trap skips static destructors, so the scratch folder is left behind.
    __builtin_trap();
}

}  // namespace zuv::fuzz

// Any bytes as two packages for `zuv diff`: no crash, no unbounded memory, and what the command
// says agrees with itself.
//
// The input is "DIFF", a 32-bit little-endian length L, then the old package's L bytes and the new
// package's bytes; any other input is the old package, and the new one is the same bytes with one
// byte changed in the middle. For every pair: a package against itself is the same (status 0) unless
// it is trouble (2), and lists no path; the old against the new lists a path exactly when it says they
// differ (1), or is trouble; one thread and three give the same output.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t MaxTotalSize = 2u << 20;  // bytes inflated per package, at most

struct Said {
    int status;
    std::string out;
};

Said Diff(const fs::path& oldPackage, const fs::path& newPackage, unsigned threads) {
    zuv::cli::DiffOptions options;
    options.oldPackage = oldPackage.string();
    options.newPackage = newPackage.string();
    options.threads = threads;
    std::ostringstream out;
    std::streambuf* const stdoutBuffer = std::cout.rdbuf(out.rdbuf());
    const int status = zuv::cli::RunDiff(options);
    std::cout.rdbuf(stdoutBuffer);
    return {status, out.str()};
}

bool ListsAPath(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("+ ", 0) == 0 || line.rfind("- ", 0) == 0 || line.rfind("M ", 0) == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path oldPackage = zuv::fuzz::ScratchFolder() / "old.zuv";
    static const fs::path newPackage = zuv::fuzz::ScratchFolder() / "new.zuv";
    std::uint32_t oldSize = 0;
    if (size >= 8 && std::memcmp(data, "DIFF", 4) == 0) {
        std::memcpy(&oldSize, data + 4, 4);
        if (oldSize > size - 8) return 0;
        zuv::fuzz::WriteBytes(oldPackage, data + 8, oldSize);
        zuv::fuzz::WriteBytes(newPackage, data + 8 + oldSize, size - 8 - oldSize);
    } else {
        zuv::fuzz::WriteBytes(oldPackage, data, size);
        std::string changed(reinterpret_cast<const char*>(data), size);
        if (!changed.empty()) changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x5A);
        zuv::fuzz::WriteBytes(newPackage, reinterpret_cast<const std::uint8_t*>(changed.data()), changed.size());
    }
    for (const fs::path& package : {oldPackage, newPackage}) {
        if (!zuv::fuzz::DirectoryWithinBudget(package, MaxTotalSize)) return 0;
    }

    const Said itself = Diff(oldPackage, oldPackage, 1);
    if (itself.status != 0 && itself.status != 2) zuv::fuzz::Violation("a package differs from itself:\n" + itself.out);
    if (ListsAPath(itself.out)) zuv::fuzz::Violation("a package against itself lists paths:\n" + itself.out);

    const Said one = Diff(oldPackage, newPackage, 1);
    if (one.status < 0 || one.status > 2) zuv::fuzz::Violation("status " + std::to_string(one.status));
    if (one.status != 2 && ListsAPath(one.out) != (one.status == 1)) {
        zuv::fuzz::Violation("status " + std::to_string(one.status) + " with the output:\n" + one.out);
    }
    const Said three = Diff(oldPackage, newPackage, 3);
    if (three.status != one.status || three.out != one.out) {
        zuv::fuzz::Violation("one thread and three differ:\n-- one:\n" + one.out + "-- three:\n" + three.out);
    }
    return 0;
}

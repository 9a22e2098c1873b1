// write_and_check PACKAGE: writes a package of one stored file, named "café.txt" in Windows-1252 and
// holding "hello", then checks it as an unpack would, which inflates the stream. Between them they reach
// the writer's deflating and the engine's inflating, so a library that the installed package files
// leave out of the link (zlib, isa-l) fails to link here, where listing alone would link.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string_view>

#include "zuv/zuv.h"  // the whole API, as a program would take it

namespace {

class CountChecked : public zuv::UnpackObserver {
public:
    void EntryWritten(std::int32_t, const zuv::PackageEntry&, const std::filesystem::path&) override { ++checked; }
    int checked = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    try {
        zuv::PackageWriter writer(argv[1]);
        const std::string_view content = "hello";
        std::size_t given = 0;
        writer.Add("caf\xE9.txt", [&](std::span<std::byte> buffer) {
            const std::size_t count = std::min(buffer.size(), content.size() - given);
            std::memcpy(buffer.data(), content.data() + given, count);
            given += count;
            return count;
        });
        writer.Finish();

        CountChecked observer;
        zuv::UnpackOptions options;
        options.mode = zuv::UnpackMode::Check;
        const auto outcome = zuv::UnpackPackage(argv[1], std::filesystem::path(argv[1]).parent_path(), &observer, options);
        if (outcome != zuv::UnpackOutcome::Completed) throw std::runtime_error("the check did not complete");
        std::cout << observer.checked << " checked\n";
    } catch (const std::exception& failure) {
        std::cerr << "write_and_check: " << failure.what() << '\n';
        return 1;
    }
    return 0;
}

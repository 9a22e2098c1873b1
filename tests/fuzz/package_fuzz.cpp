// libFuzzer target: any bytes as a package, walked and every entry inflated (without writing files).
// Build: cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DZUV_FUZZ=ON
// Run:   build-fuzz/tests/fuzz/zuv_package_fuzz -max_total_time=60
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "zuv/directory_walk.h"
#include "zuv/entry_data.h"
#include "zuv/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/dev/shm/zuv-fuzz-" + std::to_string(::getpid()) + ".zuv";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        auto directory = zuv::ReadPackageDirectory(path);
        if (!directory) return 0;
        zuv::InputFile package = zuv::InputFile::OpenForStream(path);
        for (const zuv::PackageEntry& entry : directory->Entries) {
            if (!entry.HasData() || entry.Size > (1u << 24)) continue;  // keep runs short
            try {
                zuv::InflateEntry(package, entry, {});
            } catch (const zuv::Error&) {
                // a bad entry is an expected outcome; the next one is still tried
            }
        }
    } catch (const zuv::Error&) {
        // an unusable package is an expected outcome
    }
    return 0;
}

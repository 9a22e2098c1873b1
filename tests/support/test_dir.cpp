#include "tests/support/test_dir.h"

#include <cstdint>
#include <random>
#include <stdexcept>
#include <system_error>

namespace zuv::testing {

namespace fs = std::filesystem;

fs::path MakeUniqueFolder(const fs::path& base, const std::string& prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    constexpr char Hex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (std::uint64_t bits = random(), i = 0; i < 12; ++i, bits >>= 4) name += Hex[bits & 0xF];
        std::error_code error;
        if (fs::create_directory(base / name, error)) return base / name;
    }
    throw std::runtime_error("cannot make a test folder in " + base.string());
}

TestDir::TestDir() : path_(MakeUniqueFolder(fs::temp_directory_path(), "zuv-test-")) {}

TestDir::~TestDir() {
    std::error_code ignored;
    // Tests may leave read-only files and folders behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

}  // namespace zuv::testing

// Contents for stored files of the mount's tests, and entries that hold them compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "tests/support/package_writer.h"

namespace zuv::testing {

// Text that compresses about as real files do, different everywhere, so that a byte read from the
// wrong place shows.
inline std::string MakeContent(std::size_t size, unsigned seed) {
    static const char* const Words[] = {"map ", "tile ", "sound ", "level ", "sprite\n", "0x1F ", "door ", "key "};
    std::mt19937 random(seed);
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) {
        text += Words[random() % 8];
        if (random() % 5 == 0) text += std::to_string(random() % 100000);
    }
    text.resize(size);
    return text;
}

// `content` as a stored, compressed file.
inline FixtureEntry Stored(std::string name, const std::string& content) {
    FixtureEntry entry = StoredFile(std::move(name), "");
    entry.stored = ZlibCompress(content, 1);
    entry.contentSize = static_cast<std::uint32_t>(content.size());
    return entry;
}

}  // namespace zuv::testing

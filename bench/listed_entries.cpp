/*
 * Builds once, on first call, a table of ListedEntryCount synthetic entries drawn from a
 * fixed-seed Random, so every run gets the same names, sizes and offsets. Each name is
 * top/middle/item_<index>_<random number><kind>, and the index alone makes every name distinct.
 */
#include "bench/listed_entries.h"

#include <string>

#include "bench/prng.h"

namespace zuv::bench {

// Names as a game's package holds them: a few levels of folders, mixed case, some names with
// Windows-1252 letters, every one different.
const zuv::EntryTable& ListedEntries() {
    static const zuv::EntryTable table = [] {
        const char* const top[] = {"Textures", "sounds", "maps", "Models", "scripts", "ui", "Fonts", "data"};
        const char* const middle[] = {"level01", "level02", "Common", "characters",
                                      "weapons", "caf\xE9", "fx"};
        const char* const kinds[] = {".dds", ".wav", ".map", ".mdl", ".lua", ".png", ".ttf", ".txt", ".DDS"};
        Random random(2024);
        zuv::EntryTable built;
        built.reserve(ListedEntryCount);
        std::uint32_t offset = 16;
        for (std::int32_t i = 0; i < ListedEntryCount; ++i) {
            zuv::PackageEntry entry;
            entry.Name = std::string(top[random.Below(8)]) + '/' + middle[random.Below(7)] + "/item_" +
                         std::to_string(i) + "_" + std::to_string(random.Below(100000)) +
                         kinds[random.Below(9)];
            // As in package records, NameLength counts a terminating byte: "maps/fx/item_0_5.dds"
            // has 20 characters, so 21.
            entry.NameLength = static_cast<std::uint16_t>(entry.Name.size() + 1);
            entry.Size = static_cast<std::uint32_t>(random.Below(1u << 22));
            // Half the size plus one, so it is never 0, even for an entry of size 0.
            entry.CompressedSize = entry.Size / 2 + 1;
            entry.Offset = offset;
            entry.Version = static_cast<std::uint16_t>(1 + random.Below(3));
            // Offsets advance by at most 4095 per entry, so after 100,000 entries they stay below
            // 409.5 million, well inside 32 bits.
            offset += entry.CompressedSize % 4096;
            built.push_back(entry);
        }
        built.shrink_to_fit();
        return built;
    }();
    return table;
}

}  // namespace zuv::bench

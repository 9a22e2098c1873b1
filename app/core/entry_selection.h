// The entries a run of the engine handles: all of the listed package's, or those the user chose from
// the grid; with the count and the bytes the run's progress is measured against.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "zuv/read/entry_table.h"
#include "zuv/read/package_entry.h"

namespace zuv::app {

class EntrySelection {
public:
    // Entries 0 .. entryCount - 1 of `table`, as "Unpack!" takes them.
    static EntrySelection All(const zuv::EntryTable& table, std::int32_t entryCount);
    // The entries at `indices` (each below entryCount and the table's size) of `table`.
    static EntrySelection Of(const zuv::EntryTable& table, std::int32_t entryCount,
                             const std::vector<std::int32_t>& indices);

    // For UnpackOptions::selects: empty for all. The engine hands over a copy of each entry, so an entry
    // is known by its fields; entries alike in all of them give the same file from the same data, so
    // taking one of them for another writes the same tree.
    std::function<bool(const zuv::PackageEntry&)> Selects() const;
    std::int64_t Count() const { return count_; }
    // The data the run writes (entries with data whose names are safe), for its progress.
    std::uint64_t BytesTotal() const { return bytesTotal_; }

private:
    struct Key {
        std::string_view name;
        std::uint32_t offset;
        std::uint32_t size;
        std::uint32_t compressedSize;
        std::uint16_t version;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    void Add(const zuv::EntryRow& row);

    bool all_ = true;
    std::int64_t count_ = 0;
    std::uint64_t bytesTotal_ = 0;
    std::shared_ptr<std::unordered_set<Key, KeyHash>>
        chosen_;  // the names view the table, which outlives the run
};

}  // namespace zuv::app

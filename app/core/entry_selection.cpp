/*
 * Builds an EntrySelection over all listed entries or over chosen indices, and counts the entries
 * and the data bytes the run will handle. Each chosen entry is remembered as a Key of its name
 * view and numeric fields, kept in a shared set. The Selects predicate can therefore be copied
 * into the run and still match the engine's entry copies by value. Listed caps every walk at both
 * the table's size and entryCount.
 */
#include "app/core/entry_selection.h"

#include <algorithm>
#include <memory>

#include "zuv/read/stored_name.h"

namespace zuv::app {

namespace {

std::size_t Listed(const zuv::EntryTable& table, std::int32_t entryCount) {
    // A negative entryCount lists nothing; a table of 10 with entryCount 12 lists 10.
    return std::min(table.size(), static_cast<std::size_t>(std::max(entryCount, 0)));
}

}  // namespace

std::size_t EntrySelection::KeyHash::operator()(const Key& key) const noexcept {
    // Only the name and the offset feed the hash; operator== still compares every field.
    return std::hash<std::string_view>()(key.name) ^ (std::size_t{key.offset} * 0x9E3779B97F4A7C15ull);
}

void EntrySelection::Add(const zuv::EntryRow& row) {
    ++count_;
    // Counted as the engine counts what it will write.
    if (row.HasData() && !zuv::IsUnsafeName(row.Name)) bytesTotal_ += row.Size;
}

EntrySelection EntrySelection::All(const zuv::EntryTable& table, std::int32_t entryCount) {
    EntrySelection selection;
    const std::size_t listed = Listed(table, entryCount);
    for (std::size_t i = 0; i < listed; ++i) selection.Add(table[i]);
    return selection;
}

EntrySelection EntrySelection::Of(const zuv::EntryTable& table, std::int32_t entryCount,
                                  const std::vector<std::int32_t>& indices) {
    EntrySelection selection;
    selection.all_ = false;
    selection.chosen_ = std::make_shared<std::unordered_set<Key, KeyHash>>();
    const std::size_t listed = Listed(table, entryCount);
    selection.chosen_->reserve(indices.size());
    for (const std::int32_t index : indices) {
        // Indices out of range are skipped, and a duplicate index adds nothing to the set.
        if (index < 0 || static_cast<std::size_t>(index) >= listed) continue;
        const zuv::EntryRow row = table[static_cast<std::size_t>(index)];
        selection.chosen_->insert({row.Name, row.Offset, row.Size, row.CompressedSize, row.Version});
    }
    // Counted over the table as the engine will take them, entries alike to a chosen one included.
    for (std::size_t i = 0; i < listed; ++i) {
        const zuv::EntryRow row = table[i];
        if (selection.chosen_->contains({row.Name, row.Offset, row.Size, row.CompressedSize, row.Version})) {
            selection.Add(row);
        }
    }
    return selection;
}

std::function<bool(const zuv::PackageEntry&)> EntrySelection::Selects() const {
    if (all_) return {};
    // The lambda shares ownership of the set, so the set lives as long as the run keeps its copy
    // of the predicate.
    return [chosen = chosen_](const zuv::PackageEntry& entry) {
        return chosen->contains({entry.Name, entry.Offset, entry.Size, entry.CompressedSize, entry.Version});
    };
}

}  // namespace zuv::app

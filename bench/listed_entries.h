// The 100,000 entries that the window's benchmarks list (filter_bench.cpp, folder_bench.cpp).
#pragma once

#include <cstdint>

#include "zuv/read/entry_table.h"

namespace zuv::bench {

inline constexpr std::int32_t ListedEntryCount = 100000;

// Made once, the same on every run.
const zuv::EntryTable& ListedEntries();

}  // namespace zuv::bench

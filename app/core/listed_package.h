// The package that the window lists: its path, its header values and its entry table. The table is
// shared with the grid, which keeps showing it as listed, and with an unpack that runs while another
// package is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "zuv/read/entry_table.h"

namespace zuv::app {

struct ListedPackage {
    std::filesystem::path path;  // empty until a package is listed
    std::uint16_t version = 0;
    std::int32_t entryCount = 0;
    std::int32_t directoryOffset = 0;
    std::shared_ptr<const zuv::EntryTable> entries = std::make_shared<const zuv::EntryTable>();

    // Entry `index` of the table, which the caller has checked to be below entryCount.
    zuv::EntryRow Entry(std::int32_t index) const { return (*entries)[static_cast<std::size_t>(index)]; }
};

}  // namespace zuv::app

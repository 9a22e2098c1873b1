// The program's state, held for the whole run: the package listed last and how it was chosen.
#pragma once

#include <cstdint>
#include <memory>

#include "zuv/read/entry_table.h"

// Compact: the fixed fields in one array, the names in one arena.
using EntryTable = zuv::EntryTable;

// Set by a drop just before it starts the Open command, which then takes the path the drop left in
// OpenDialog1's file list instead of showing the dialog; the Open command clears it however it ends.
extern bool OpenedByDrop;
// The header values and the entry table of the package listed last. The table is shared with the grid,
// which keeps showing it as listed, and with an unpack that runs while a new one is read.
extern std::int32_t EntryCount;
extern std::int32_t DirectoryOffset;
extern std::shared_ptr<const EntryTable> Entries;

// Shut-down: frees the entry table and clears the header values and the drop flag.
void ReleaseProgramState();

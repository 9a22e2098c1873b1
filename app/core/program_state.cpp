/*
 * Defines the run-wide package state; at start and after ReleaseProgramState, Entries holds an
 * empty table, not null.
 */
#include "app/core/program_state.h"

bool OpenedByDrop = false;
std::int32_t EntryCount = 0;
std::int32_t DirectoryOffset = 0;
std::shared_ptr<const EntryTable> Entries = std::make_shared<const EntryTable>();

void ReleaseProgramState() {
    Entries = std::make_shared<const EntryTable>();
    EntryCount = 0;
    DirectoryOffset = 0;
    OpenedByDrop = false;
}

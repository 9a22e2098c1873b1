#include "app/core/unpack_progress.h"

#include "app/core/application_title.h"
#include "zuv/read/ansi_text.h"

void UnpackProgress::EntryStarting(std::int32_t index, const zuv::PackageEntry& entry) {
    face_.SetStatusText(ExtractingText + zuv::AnsiToUtf8(entry.Name));
    face_.SelectRow(index);
    // Once per file with data, so that the window repaints and can be moved; an empty file is made at
    // once and lets nothing in. The window holds its commands and drops off meanwhile.
    if (entry.HasData()) face_.ProcessMessages();
}

void UnpackProgress::EntrySkipped(std::int32_t index, const zuv::PackageEntry& entry, zuv::SkipReason reason) {
    (void)index;
    // The window never keeps existing files, so every skip is one the user must hear of.
    skipped_.push_back({entry.Name, reason});
}

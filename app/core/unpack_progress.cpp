#include "app/core/unpack_progress.h"

#include "app/core/application_title.h"
#include "zuv/io/ansi_text.h"

UnpackProgress::UnpackProgress(WindowFace& face, const GridCells& cells, std::int64_t fileCount,
                               std::uint64_t bytesTotal)
    : face_(face), cells_(cells), fileCount_(fileCount) {
    progress_.bytesTotal = bytesTotal;
    progress_.counterText = CounterText(0, fileCount);
}

void UnpackProgress::Tell(bool running) {
    progress_.running = running;
    progress_.permille = Permille(progress_.bytesWritten, progress_.bytesTotal);
    face_.ShowRunProgress(progress_);
}

void UnpackProgress::EntryStarting(std::int32_t index, const zuv::PackageEntry& entry) {
    progress_.counterText = CounterText(++passed_, fileCount_);
    Tell(true);
    face_.SetStatusText(ExtractingText + zuv::AnsiToUtf8(entry.Name));
    // A row the filter hides is not shown, so no row becomes current for it.
    if (const auto row = cells_.RowOf(index)) face_.SelectRow(*row);
    entryLeft_ = entry.HasData() ? entry.Size : 0;
    // Once per file with data, so that the window repaints and can be moved; an empty file is made at
    // once and lets nothing in. The window holds its commands and drops off meanwhile.
    if (entry.HasData()) face_.ProcessMessages();
}

void UnpackProgress::BytesWritten(std::uint64_t count) {
    progress_.bytesWritten += count;
    Tell(true);
    entryLeft_ -= std::min(entryLeft_, count);
    // And after each piece of a file, so that the window answers during a large one; after its last
    // piece the next file's announcement, or the run's end, lets the messages in.
    if (entryLeft_ > 0) face_.ProcessMessages();
}

void UnpackProgress::EntrySkipped(std::int32_t index, const zuv::PackageEntry& entry, zuv::SkipReason reason) {
    (void)index;
    ++passed_;
    // The window never keeps existing files, so every skip is one the user must hear of.
    skipped_.push_back({entry.Name, reason});
}

void UnpackProgress::EntryWritten(std::int32_t index, const zuv::PackageEntry& entry,
                                  const std::filesystem::path& file) {
    (void)index, (void)entry;
    ++written_;
    lastFile_ = file;
}

#include "app/core/unpack_progress.h"

#include "app/core/application_title.h"
#include "zuv/io/ansi_text.h"

namespace zuv::app {

UnpackProgress::UnpackProgress(WindowFace& face, const GridCells& cells, std::int64_t fileCount,
                               std::uint64_t bytesTotal)
    : face_(face), cells_(cells), fileCount_(fileCount) {
    progress_.bytesTotal = bytesTotal;
}

void UnpackProgress::Tell(bool running) {
    // The run's end: the grid's current row is the last file's; its name would give way to the idle
    // text before any repaint, so it is not written.
    if (!running && !currentDrawn_) {
        currentDrawn_ = true;
        if (const auto row = cells_.RowOf(current_)) face_.SelectRow(*row);
    }
    ShowProgress(running);
}

void UnpackProgress::ShowProgress(bool running) {
    progress_.counterText = CounterText(passed_, fileCount_);
    progress_.running = running;
    progress_.permille = Permille(progress_.bytesWritten, progress_.bytesTotal);
    face_.ShowRunProgress(progress_);
}

void UnpackProgress::PackageFolderReady(const std::filesystem::path& packageFolder) {
    packageFolder_ = packageFolder;
}

void UnpackProgress::EntryStarting(std::int32_t index, const zuv::PackageEntry& entry) {
    ++passed_;
    current_ = index;
    currentName_ = entry.Name;
    currentOpen_ = true;
    currentDrawn_ = false;
    Moment();
}

void UnpackProgress::BytesWritten(std::uint64_t count) {
    progress_.bytesWritten += count;
    Moment();
}

void UnpackProgress::StillWaiting() {
    Moment();
}

void UnpackProgress::Moment() {
    // The engine calls at least every zuv::WaitingInterval (or after every piece of a file), well within
    // MessagesInterval; the window's thread never waits longer than that for its messages.
    static_assert(zuv::WaitingInterval + FrameInterval <= MessagesInterval);
    if (lastMoment_ && face_.Now() - *lastMoment_ < FrameInterval) return;
    Draw();
    // The window repaints and can be moved; it holds its commands and drops off meanwhile.
    face_.ProcessMessages();
    // Counted from the moment's end: a face whose drawing takes longer than a frame (a remote display,
    // a slow toolkit) still gives the run FrameInterval between two moments instead of a moment per call.
    lastMoment_ = face_.Now();
}

void UnpackProgress::Draw() {
    ShowProgress(true);
    if (currentDrawn_) return;
    currentDrawn_ = true;
    face_.SetStatusText(ExtractingText + zuv::AnsiToUtf8(currentName_));
    // A row the filter hides is not shown, so no row becomes current for it.
    if (const auto row = cells_.RowOf(current_)) face_.SelectRow(*row);
}

void UnpackProgress::EntrySkipped(std::int32_t index, const zuv::PackageEntry& entry, zuv::SkipReason reason) {
    (void)index;
    ++passed_;
    currentOpen_ = false;
    // The window never keeps existing files, so every skip is one the user must hear of.
    skipped_.push_back({entry.Name, reason});
}

void UnpackProgress::EntryWritten(std::int32_t index, const zuv::PackageEntry& entry,
                                  const std::filesystem::path& file) {
    (void)index, (void)entry;
    ++written_;
    currentOpen_ = false;
    lastFile_ = file;
    if (keepWritten_) writtenFiles_.push_back(file);
}

}  // namespace zuv::app

// What the window shows while the engine unpacks: the name of the file being written in the status bar,
// its row as the grid's current row (found by its entry, whatever the filter and the order), the bytes
// written out of the run's total and "K of N" files; and what it gathers for the end: the entries passed
// over, the files written.
//
// The engine writes on its own threads and tells every file, in table order, on the window's thread.
// What a person can see is paced by time instead: the window shows the file being written, and lets its
// messages in, at most once every FrameInterval (counted from the end of the last such moment) and
// never more than MessagesInterval after the last time, inside a large file too. A file that starts and ends between two such moments is never drawn;
// when the run ends, the grid's current row is that of the last file the run started.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>
#include <string>

#include "app/core/grid_cells.h"
#include "app/core/run_progress.h"
#include "app/core/skipped_names_notice.h"
#include "app/core/window_face.h"
#include "zuv/unpack/unpack.h"

namespace zuv::app {

inline constexpr std::chrono::milliseconds FrameInterval{16};
inline constexpr std::chrono::milliseconds MessagesInterval{50};

class UnpackProgress : public zuv::UnpackObserver {
public:
    // A run over `fileCount` entries that writes `bytesTotal` bytes of data.
    UnpackProgress(WindowFace& face, const GridCells& cells, std::int64_t fileCount,
                   std::uint64_t bytesTotal);

    void PackageFolderReady(const std::filesystem::path& packageFolder) override;
    void EntryStarting(std::int32_t index, const zuv::PackageEntry& entry) override;
    void BytesWritten(std::uint64_t count) override;
    void StillWaiting() override;
    void EntrySkipped(std::int32_t index, const zuv::PackageEntry& entry, zuv::SkipReason reason) override;
    void EntryWritten(std::int32_t index, const zuv::PackageEntry& entry,
                      const std::filesystem::path& file) override;

    // The entries passed over for their names or for a link on their path, also when a later entry failed.
    const std::vector<SkippedName>& SkippedNames() const { return skipped_; }
    std::int64_t FilesWritten() const { return written_; }
    std::int64_t FileCount() const { return fileCount_; }
    // The output file of the entry written last; empty before the first.
    const std::filesystem::path& LastFile() const { return lastFile_; }
    // Keeps the output file of every entry written from now on, for WrittenFiles (a drag offers them).
    void KeepWrittenFiles() { keepWritten_ = true; }
    const std::vector<std::filesystem::path>& WrittenFiles() const { return writtenFiles_; }
    // The folder the entries go below, once the engine has made it; empty before.
    const std::filesystem::path& PackageFolder() const { return packageFolder_; }
    // The stored name (as stored) of the entry that started and was neither written nor skipped: the
    // one a failure of the run concerns, since the engine ends the run in the entry whose turn it is.
    std::optional<std::string> UnfinishedName() const {
        return currentOpen_ ? std::optional<std::string>(currentName_) : std::nullopt;
    }
    // Shows the progress of the run (`running`) or hides it; hiding it first makes the row of the last
    // file started the current one, when it was not drawn yet.
    void Tell(bool running);

private:
    // A moment of the run: draws and lets the messages in when FrameInterval has passed since the last.
    void Moment();
    // The file being written now: its name, its row, the progress.
    void Draw();
    void ShowProgress(bool running);

    WindowFace& face_;
    const GridCells& cells_;
    RunProgress progress_;
    std::int64_t fileCount_;
    std::int64_t passed_ = 0;  // entries started or skipped
    std::int64_t written_ = 0;
    std::vector<SkippedName> skipped_;
    std::filesystem::path lastFile_;
    bool keepWritten_ = false;
    std::vector<std::filesystem::path> writtenFiles_;
    // The entry started last, its name, and whether the window shows it.
    std::int32_t current_ = -1;
    std::string currentName_;
    bool currentDrawn_ = true;
    bool currentOpen_ = false;  // started, and neither written nor skipped yet
    std::filesystem::path packageFolder_;
    std::optional<std::chrono::steady_clock::time_point> lastMoment_;
};

}  // namespace zuv::app

// What the window shows while the engine unpacks: the name of the file being written in the status bar
// and its row as the grid's current row.
#pragma once

#include <vector>

#include "zuv/unpack.h"

class QStatusBar;
class QTableView;

class UnpackProgress : public zuv::UnpackObserver {
public:
    UnpackProgress(QStatusBar* statusBar, QTableView* grid) : statusBar_(statusBar), grid_(grid) {}

    void EntryStarting(std::int32_t index, const zuv::PackageEntry& entry) override;
    void EntrySkipped(std::int32_t index, const zuv::PackageEntry& entry, zuv::SkipReason reason) override;

    // The names passed over because they would leave the package folder, also when a later entry failed.
    const std::vector<zuv::SkippedEntry>& UnsafeNames() const { return unsafeNames_; }

private:
    std::vector<zuv::SkippedEntry> unsafeNames_;
    QStatusBar* statusBar_;
    QTableView* grid_;
};

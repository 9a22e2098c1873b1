// What the window shows while the engine unpacks: the name of the file being written in the status bar
// and its row as the grid's current row; and what it gathers for the end: the entries passed over.
#pragma once

#include <string>
#include <vector>

#include "zuv/unpack.h"

class QStatusBar;
class QTableView;

struct SkippedName {
    std::string name;  // as stored
    zuv::SkipReason reason;
};

class UnpackProgress : public zuv::UnpackObserver {
public:
    UnpackProgress(QStatusBar* statusBar, QTableView* grid) : statusBar_(statusBar), grid_(grid) {}

    void EntryStarting(std::int32_t index, const zuv::PackageEntry& entry) override;
    void EntrySkipped(std::int32_t index, const zuv::PackageEntry& entry, zuv::SkipReason reason) override;

    // The entries passed over for their names or for a link on their path, also when a later entry failed.
    const std::vector<SkippedName>& SkippedNames() const { return skipped_; }

private:
    std::vector<SkippedName> skipped_;
    QStatusBar* statusBar_;
    QTableView* grid_;
};

// What the window shows while the engine unpacks: the name of the file being written in the status bar
// and its row as the grid's current row.
#pragma once

#include "zuv/unpack.h"

class QStatusBar;
class QTableView;

class UnpackProgress : public zuv::UnpackObserver {
public:
    UnpackProgress(QStatusBar* statusBar, QTableView* grid) : statusBar_(statusBar), grid_(grid) {}

    void EntryStarting(std::int32_t index, const zuv::PackageEntry& entry) override;

private:
    QStatusBar* statusBar_;
    QTableView* grid_;
};

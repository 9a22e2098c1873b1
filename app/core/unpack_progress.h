// What the window shows while the engine unpacks: the name of the file being written in the status bar
// and its row as the grid's current row; and what it gathers for the end: the entries passed over.
#pragma once

#include <vector>

#include "app/core/skipped_names_notice.h"
#include "app/core/window_face.h"
#include "zuv/unpack/unpack.h"

class UnpackProgress : public zuv::UnpackObserver {
public:
    explicit UnpackProgress(WindowFace& face) : face_(face) {}

    void EntryStarting(std::int32_t index, const zuv::PackageEntry& entry) override;
    void EntrySkipped(std::int32_t index, const zuv::PackageEntry& entry, zuv::SkipReason reason) override;

    // The entries passed over for their names or for a link on their path, also when a later entry failed.
    const std::vector<SkippedName>& SkippedNames() const { return skipped_; }

private:
    WindowFace& face_;
    std::vector<SkippedName> skipped_;
};

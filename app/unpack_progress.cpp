#include "app/unpack_progress.h"

#include <QCoreApplication>
#include <QStatusBar>
#include <QTableView>

#include "zuv/ansi_text.h"

void UnpackProgress::EntryStarting(std::int32_t index, const zuv::PackageEntry& entry) {
    statusBar_->showMessage(QStringLiteral("Extracting File: ") + QString::fromStdString(zuv::AnsiToUtf8(entry.Name)));

    // The current cell moves to the entry's row and stays in its column.
    const QModelIndex current = grid_->currentIndex();
    const int column = current.isValid() ? current.column() : 1;
    const QModelIndex target = grid_->model()->index(index, column);
    grid_->setCurrentIndex(target);
    grid_->scrollTo(target);

    // Once per file with data, so that the window repaints and can be moved; an empty file is made at
    // once and lets nothing in. The window holds its commands and drops off meanwhile.
    if (entry.HasData()) QCoreApplication::processEvents();
}

void UnpackProgress::EntrySkipped(std::int32_t index, const zuv::PackageEntry& entry, zuv::SkipReason reason) {
    (void)index;
    // The window never keeps existing files, so every skip is one the user must hear of.
    skipped_.push_back({entry.Name, reason});
}

#include "app/core/preview_pane.h"

namespace zuv::app {

PreviewPane::PreviewPane(PreviewFace& face, PreviewImageDecoder* images) : face_(face), images_(images) {}

void PreviewPane::Toggle() {
    visible_ = !visible_;
    face_.SetPreviewVisible(visible_);
    if (visible_ && stale_ && !busy_) Refresh();
}

void PreviewPane::Follow(const std::filesystem::path& package, std::shared_ptr<const zuv::EntryTable> table,
                         std::optional<std::int32_t> entry) {
    const bool same = package == package_ && table == table_ && entry == entry_;
    if (!same) {
        package_ = package;
        table_ = std::move(table);
        entry_ = entry;
        stale_ = true;
    }
    if (visible_ && stale_ && !busy_) Refresh();
}

void PreviewPane::SetBusy(bool busy) {
    busy_ = busy;
    if (visible_ && stale_ && !busy_) Refresh();
}

void PreviewPane::Refresh() {
    stale_ = false;
    // Rows past the table's end (a listing cut short by a failure) have no entry to read.
    if (!table_ || !entry_ || *entry_ < 0 || static_cast<std::size_t>(*entry_) >= table_->size()) {
        shown_ = Preview{};
    } else {
        shown_ = PreviewOf(package_, (*table_)[static_cast<std::size_t>(*entry_)], images_);
    }
    face_.ShowPreview(shown_);
}

}  // namespace zuv::app

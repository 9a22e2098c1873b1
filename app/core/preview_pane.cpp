#include "app/core/preview_pane.h"

#include <exception>

#include "app/core/failure_text.h"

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
    pending_ = true;
    const std::uint64_t request = ++request_;
    if (!face_.TakesPostedCalls()) {
        Draw(request, Make(package_, table_, entry_, face_.PictureRoom()));
        return;
    }
    face_.WhenInputRests([this, request] {
        // A later move asked for another preview meanwhile, or the pane was hidden or paused.
        if (request != request_) return;
        if (!visible_ || busy_) {
            stale_ = true;
            pending_ = false;
            return;
        }
        StartMaking();
    });
}

void PreviewPane::StartMaking() {
    if (!worker_) worker_.emplace();
    worker_->Request([this, request = request_, package = package_, table = table_, entry = entry_,
                      room = face_.PictureRoom()] {
        // Dropped unread when a later request has come since.
        auto preview = std::make_shared<Preview>(Make(package, table, entry, room));
        face_.PostToWindow([this, request, preview] { Draw(request, std::move(*preview)); });
    });
}

void PreviewPane::Draw(std::uint64_t request, Preview preview) {
    if (request != request_) return;
    pending_ = false;
    shown_ = std::move(preview);
    face_.ShowPreview(shown_);
}

Preview PreviewPane::Make(const std::filesystem::path& package, std::shared_ptr<const zuv::EntryTable> table,
                          std::optional<std::int32_t> entry, PixelSize room) const {
    // Rows past the table's end (a listing cut short by a failure) have no entry to read.
    if (!table || !entry || *entry < 0 || static_cast<std::size_t>(*entry) >= table->size()) return Preview{};
    const zuv::EntryRow& row = (*table)[static_cast<std::size_t>(*entry)];
    try {
        return PreviewOf(package, row, images_, room);
    } catch (const std::exception& failure) {
        // Memory for a picture, or the toolkit's own failure: told in the pane, never lost on a thread.
        Preview preview;
        preview.heading = PreviewHeading(row);
        preview.notes.push_back(FailureText(failure.what()));
        return preview;
    }
}

}  // namespace zuv::app

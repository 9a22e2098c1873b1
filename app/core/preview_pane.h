// The preview pane's state: shown or hidden, the entry it follows, and a pause while an unpack runs.
// The window core forwards the current entry and the toggles (F3, Space on the grid, the context menu's
// "Preview"); the face draws what the pane hands it through PreviewFace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/core/preview.h"
#include "zuv/read/entry_table.h"

namespace zuv::app {

// What the pane asks of the face that draws it.
class PreviewFace {
public:
    virtual ~PreviewFace() = default;
    // Shows or hides the pane right of the grid; the grid takes the room when it is hidden.
    virtual void SetPreviewVisible(bool visible) = 0;
    virtual void ShowPreview(const Preview& preview) = 0;
};

class PreviewPane {
public:
    // `images` is the face's picture decoder (null: pictures show as bytes). Hidden at start.
    PreviewPane(PreviewFace& face, PreviewImageDecoder* images);

    // Shows the pane, with the current entry's preview, or hides it.
    void Toggle();
    bool Visible() const { return visible_; }

    // The grid's current entry: row `entry` of `table`, read from `package`; nullopt for none. A shown,
    // idle pane previews it at once when it is another than the one shown; otherwise it is only kept.
    void Follow(const std::filesystem::path& package, std::shared_ptr<const zuv::EntryTable> table,
                std::optional<std::int32_t> entry);

    // While busy (an unpack runs) the pane keeps what it shows and reads nothing; once idle again it
    // catches up with the entry followed meanwhile.
    void SetBusy(bool busy);

    // What the pane shows now (or would show once visible).
    const Preview& Shown() const { return shown_; }

private:
    void Refresh();

    PreviewFace& face_;
    PreviewImageDecoder* images_;
    bool visible_ = false;
    bool busy_ = false;
    bool stale_ = true;  // the followed entry is not the one shown
    std::filesystem::path package_;
    std::shared_ptr<const zuv::EntryTable> table_;
    std::optional<std::int32_t> entry_;
    Preview shown_;
};

}  // namespace zuv::app

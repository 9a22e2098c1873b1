// The preview pane's state: shown or hidden, the entry it follows, and a pause while an unpack runs.
// The window core forwards the current entry and the toggles (F3, Space on the grid, the context menu's
// "Preview"); the face draws what the pane hands it through PreviewFace.
//
// A face that takes posted calls gets a pane that keeps up with the keyboard: a move asks for a preview,
// which is made once the window's input rests, so that a held arrow key makes one preview, for the row
// where it stops; the file is read and decoded on a worker thread, and a result for an entry that is no
// longer the one followed is dropped. The window's thread only draws.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/preview.h"
#include "app/core/preview_worker.h"
#include "zuv/read/entry_table.h"

namespace zuv::app {

// How long the input must rest before a preview is made: longer than the time between the repeats of
// a held key (33 to 40 ms by the systems' defaults), short enough to go unnoticed after a single press.
inline constexpr std::chrono::milliseconds PreviewSettleTime{60};

// What the pane asks of the face that draws it.
class PreviewFace {
public:
    virtual ~PreviewFace() = default;
    // Shows or hides the pane right of the grid; the grid takes the room when it is hidden.
    virtual void SetPreviewVisible(bool visible) = 0;
    // Draws `preview`, on the window's thread: within a bounded time whatever the preview (a long text
    // in pieces, see ShownTextPieces).
    virtual void ShowPreview(const Preview& preview) = 0;

    // Whether the face takes the calls below. Without them, each preview is read, decoded and drawn on
    // the window's thread, as it is asked for.
    virtual bool TakesPostedCalls() const { return false; }
    // Calls `make` on the window's thread once its input has rested for PreviewSettleTime; a later call
    // replaces one still waiting.
    virtual void WhenInputRests(std::function<void()> make) { make(); }
    // From any thread: runs `call` on the window's thread after the messages that wait, unless the pane
    // is gone by then.
    virtual void PostToWindow(std::function<void()> call) { call(); }
    // The room the picture has, in pixels; zero when the pane does not know it yet.
    virtual PixelSize PictureRoom() const { return {}; }
};

class PreviewPane {
public:
    // `images` is the face's picture decoder (null: pictures show as bytes); with posted calls, it is
    // used on the worker's thread only. Hidden at start.
    PreviewPane(PreviewFace& face, PreviewImageDecoder* images);

    // Shows the pane, with the current entry's preview, or hides it.
    void Toggle();
    bool Visible() const { return visible_; }

    // The grid's current entry: row `entry` of `table`, read from `package`; nullopt for none. A shown,
    // idle pane previews it when it is another than the one shown; otherwise it is only kept.
    void Follow(const std::filesystem::path& package, std::shared_ptr<const zuv::EntryTable> table,
                std::optional<std::int32_t> entry);

    // While busy (an unpack runs) the pane keeps what it shows and reads nothing; once idle again it
    // catches up with the entry followed meanwhile.
    void SetBusy(bool busy);

    // What the pane shows now (or would show once visible).
    const Preview& Shown() const { return shown_; }
    // Whether a preview has been asked for and not drawn yet.
    bool Pending() const { return pending_; }

private:
    void Refresh();
    // Reads and decodes the preview of the entry followed now (any thread).
    Preview Make(const std::filesystem::path& package, std::shared_ptr<const zuv::EntryTable> table,
                 std::optional<std::int32_t> entry, PixelSize room) const;
    void StartMaking();
    void Draw(std::uint64_t request, Preview preview);

    PreviewFace& face_;
    PreviewImageDecoder* images_;
    bool visible_ = false;
    bool busy_ = false;
    bool stale_ = true;  // the followed entry is not the one shown
    bool pending_ = false;
    std::uint64_t request_ = 0;  // the last preview asked for; results of earlier ones are dropped
    std::filesystem::path package_;
    std::shared_ptr<const zuv::EntryTable> table_;
    std::optional<std::int32_t> entry_;
    Preview shown_;
    // Destroyed first: its thread may still be making a preview for this pane.
    std::optional<PreviewWorker> worker_;
};

}  // namespace zuv::app

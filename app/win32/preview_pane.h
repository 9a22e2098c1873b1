// The preview pane of the Win32 face, right of the grid: a child window that draws what the core's
// PreviewPane decides, and decodes pictures with WIC (windowscodecs.dll), whose header is read for the
// size check before any pixel is decoded.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "app/core/preview_pane.h"
#include "app/win32/dpi_scale.h"

struct IWICImagingFactory;

namespace zuv::app {

// A picture decoded by WIC: a top-down 32-bit bitmap, composed over white.
struct Win32PreviewPicture : PreviewPicture {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
    ~Win32PreviewPicture() override;
};

class WicImageDecoder : public PreviewImageDecoder {
public:
    WicImageDecoder();
    ~WicImageDecoder() override;
    WicImageDecoder(const WicImageDecoder&) = delete;
    WicImageDecoder& operator=(const WicImageDecoder&) = delete;

    std::optional<std::string> Format(std::span<const std::byte> head, const std::string& extension) override;
    std::optional<PixelSize> Size(std::span<const std::byte> data) override;
    std::shared_ptr<const PreviewPicture> Decode(std::span<const std::byte> data, PixelSize shown) override;
    std::string FailureReason() const override;

private:
    // Whether `result` is a failure, which then becomes the reason FailureReason gives.
    bool Failed(HRESULT result);

    // WIC's factory, made on the thread that decodes (the preview's worker) with COM started there.
    IWICImagingFactory* Factory();

    IWICImagingFactory* factory_ = nullptr;
    bool comStarted_ = false;
    DWORD comThread_ = 0;
    std::string failure_;  // WIC's reason for the last Size or Decode that gave nothing
};

class PreviewPaneWindow : private PreviewFace {
public:
    PreviewPaneWindow();
    ~PreviewPaneWindow() override;
    PreviewPaneWindow(const PreviewPaneWindow&) = delete;
    PreviewPaneWindow& operator=(const PreviewPaneWindow&) = delete;

    // The pane as a hidden child of `parent`, its texts in `font` and its body in a fixed-width font,
    // sized at `scale`. Its window text, which is its accessible name, is "Preview".
    HWND Create(HWND parent, HFONT font, const DpiScale& scale);
    // The pane's texts in `font`, its body's font and its margins at `scale`.
    void Rescale(HFONT font, const DpiScale& scale);
    HWND Handle() const { return handle_; }

    // The core's pane, for WindowCore::AttachPreview.
    PreviewPane& Core() { return core_; }
    bool Visible() const { return core_.Visible(); }
    // Whether pieces of a long text are still to be appended to what shows.
    bool Drawing() const { return !pieces_.empty(); }

    // Takes the right part of `area` (in the parent's client coordinates) while shown and returns what is
    // left for the grid: all of `area` while hidden.
    RECT Layout(RECT area);

    // The parts, for tests: the heading, the skip note and the notes are static texts; the text and the
    // dump stand in a read-only edit control; the picture in a window of its own, whose text is the
    // picture's description.
    HWND heading = nullptr;
    HWND skipNote = nullptr;
    HWND text = nullptr;
    HWND picture = nullptr;
    HWND notes = nullptr;

private:
    static LRESULT CALLBACK PaneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void SetPreviewVisible(bool visible) override;
    void ShowPreview(const Preview& preview) override;
    bool TakesPostedCalls() const override { return true; }
    void WhenInputRests(std::function<void()> make) override;
    void PostToWindow(std::function<void()> call) override;
    PixelSize PictureRoom() const override;
    // Appends the next piece of the text being shown; one each time the timer's message comes.
    void AppendPiece();
    void LayOutParts();
    void PaintPicture(HDC dc, const RECT& room) const;

    WicImageDecoder decoder_;
    std::function<void()> whenRested_;
    std::vector<std::wstring> pieces_;  // of the text being shown, for the edit control
    std::size_t piecesShown_ = 0;
    PreviewPane core_;
    HWND handle_ = nullptr;
    HWND parent_ = nullptr;
    HFONT font_ = nullptr;
    HFONT fixedFont_ = nullptr;
    DpiScale scale_;
    std::shared_ptr<const PreviewPicture> shownPicture_;
};

}  // namespace zuv::app

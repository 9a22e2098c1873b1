/*
 * Shows a preview of one row beside the grid: a pane window holding a heading, a skip note, a
 * read-only text box, a picture and notes, stacked top to bottom by LayOutParts. WicImageDecoder
 * opens bytes through WIC, names their format, reads their size and decodes the first frame into a
 * 32-bit top-down DIB section at most as large as the room it is shown in, flattened over white.
 * ShowPreview fills the parts from a Preview; long text goes in pieces, one per timer tick, so the
 * window keeps answering. A second timer runs the work handed to WhenInputRests once input pauses,
 * and calls posted from another thread arrive as PostedCall messages on the pane.
 */
#include "app/win32/preview_pane.h"

#include <initguid.h>
#include <oleacc.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/core/preview_text.h"
#include "zuv/common/errors.h"
#include "app/win32/text_conversion.h"

namespace zuv::app {

namespace {

constexpr wchar_t PaneClass[] = L"ZuvPreviewPane";
constexpr wchar_t PictureClass[] = L"ZuvPreviewPicture";
constexpr int Margin = 4;        // at 96 pixels per inch, as the pane's narrowest width
constexpr int NarrowestWidth = 160;
constexpr int FixedFontPixels = 13;
// The two timers belong to the pane's own window, so their ids only need to differ from each
// other.
constexpr UINT_PTR SettleTimer = 1;
constexpr UINT_PTR PieceTimer = 2;
// A call posted from the preview's worker: lParam owns a std::function<void()>.
constexpr UINT PostedCall = WM_APP + 1;
// WIC has no allocation limit of its own: a picture whose pixels would take more than this is refused
// before they are decoded, as well as the core's refusal of sides above 16384.
constexpr std::uint64_t AllocationLimit = std::uint64_t{1} << 30;

// Owns one COM interface and releases it when it goes out of scope. operator& hands out the
// address of p for out-parameters without releasing what p holds, so each one is filled only while
// it is empty.
template <typename T>
struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// A WIC stream over the bytes, which WIC only reads.
HRESULT OpenStream(IWICImagingFactory* factory, std::span<const std::byte> data, ComPtr<IWICStream>& stream) {
    // A null factory (Factory() could not make one) turns into a failure instead of a call through
    // null.
    if (!factory) return E_NOINTERFACE;
    // InitializeFromMemory takes a DWORD length, so data of 4 GiB or more is refused, as is empty
    // data.
    if (data.empty() || data.size() > 0xFFFFFFFFu) return E_INVALIDARG;
    if (const HRESULT result = factory->CreateStream(&stream); FAILED(result)) return result;
    auto* bytes = reinterpret_cast<BYTE*>(const_cast<std::byte*>(data.data()));
    return stream->InitializeFromMemory(bytes, static_cast<DWORD>(data.size()));
}

// WIC's decoder for the bytes, which it picks by their content; a failure's HRESULT when none takes them.
HRESULT OpenDecoder(IWICImagingFactory* factory, std::span<const std::byte> data, ComPtr<IWICStream>& stream,
                    ComPtr<IWICBitmapDecoder>& decoder) {
    if (const HRESULT result = OpenStream(factory, data, stream); FAILED(result)) return result;
    return factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
}

// The name of a container format, or of the codec that reads it ("Another Decoder" without " Decoder").
std::string ContainerName(const GUID& container, IWICBitmapCodecInfo* info) {
    {
        // Common containers keep fixed names whatever the installed codec calls itself.
        const std::pair<const GUID*, const char*> known[] = {
            {&GUID_ContainerFormatPng, "PNG"},   {&GUID_ContainerFormatJpeg, "JPEG"},
            {&GUID_ContainerFormatGif, "GIF"},   {&GUID_ContainerFormatBmp, "BMP"},
            {&GUID_ContainerFormatIco, "ICO"},   {&GUID_ContainerFormatTiff, "TIFF"},
            {&GUID_ContainerFormatWmp, "JPEG XR"}, {&GUID_ContainerFormatDds, "DDS"},
            {&GUID_ContainerFormatWebp, "WEBP"},
        };
        for (const auto& [guid, name] : known) {
            if (IsEqualGUID(container, *guid)) return name;
        }
    }
    // Another codec installed on the system: its own name, without " Decoder".
    wchar_t name[128] = {};
    UINT length = 0;
    if (info && SUCCEEDED(info->GetFriendlyName(128, name, &length))) {
        std::wstring text(name);
        // "Foo Decoder" becomes "Foo"; the length check keeps a name that is only " Decoder" from
        // being emptied.
        if (text.size() > 8 && text.ends_with(L" Decoder")) text.resize(text.size() - 8);
        return WideToUtf8(text);
    }
    // No codec info, or no name from it, gives "Unknown".
    return "Unknown";
}

std::string ContainerName(IWICBitmapDecoder* decoder) {
    GUID container{};
    // A failure leaves a zero GUID, which matches no known container, so the name comes from the
    // decoder's info.
    if (FAILED(decoder->GetContainerFormat(&container))) container = GUID{};
    ComPtr<IWICBitmapDecoderInfo> info;
    // Reset after a failure so the destructor releases nothing.
    if (FAILED(decoder->GetDecoderInfo(&info))) info.p = nullptr;
    return ContainerName(container, info.p);
}

// The container whose decoder's patterns the first bytes match, read without decoding: the start of a
// large picture is claimed as the whole file would be, although no decoder could open it cut short.
std::optional<std::string> MatchingContainer(IWICImagingFactory* factory, std::span<const std::byte> head) {
    ComPtr<IEnumUnknown> decoders;
    if (!factory || FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &decoders)))
        return std::nullopt;
    while (true) {
        ComPtr<IUnknown> item;
        // Next returns S_FALSE when the enumeration ends, which also ends the loop.
        if (decoders->Next(1, &item, nullptr) != S_OK) break;
        ComPtr<IWICBitmapDecoderInfo> info;
        ComPtr<IWICStream> stream;
        BOOL matches = FALSE;
        // Each decoder tests its own new stream over the head, so no test starts after bytes that
        // an earlier one read.
        if (FAILED(item->QueryInterface(IID_IWICBitmapDecoderInfo, reinterpret_cast<void**>(&info))) ||
            FAILED(OpenStream(factory, head, stream)) || FAILED(info->MatchesPattern(stream.p, &matches)) || !matches)
            continue;
        GUID container{};
        if (FAILED(info->GetContainerFormat(&container))) container = GUID{};
        // The first decoder in enumeration order whose patterns match names the data.
        return ContainerName(container, info.p);
    }
    return std::nullopt;
}

// WIC's reason for `result`: the system's text where it has one, the code otherwise.
std::string WicFailureText(HRESULT result) {
    const int code = static_cast<int>(result);
    std::string text = zuv::SystemErrorText(code);
    // When the system text is only "Error " and the number, the HRESULT is shown as eight hex
    // digits instead.
    if (text == "Error " + std::to_string(code)) {
        char hex[16] = {};
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(result));
        text = std::string("WIC error ") + hex;
    }
    return text;
}

// For example "a\nb" becomes "a\r\nb", while an existing "\r\n" is left as it is; the reserve
// allows one added '\r' per 16 characters.
std::wstring ForEdit(const std::string& text) {
    // The edit control breaks lines at "\r\n" only.
    std::wstring wide = Utf8ToWide(text);
    std::wstring out;
    out.reserve(wide.size() + wide.size() / 16);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) out += L'\r';
        out += wide[i];
    }
    return out;
}

// The height `text` takes in `window`'s font when broken into lines `width` wide.
int TextHeight(HWND window, HFONT font, const std::wstring& text, int width) {
    // An empty text takes no height, so LayOutParts gives its part no margin either.
    if (text.empty()) return 0;
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, font);
    // At least one pixel wide, so word breaking always has a width to break into.
    RECT room{0, 0, std::max(width, 1), 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    // DT_CALCRECT only measures: DrawTextW grows room's bottom to the text's height and draws
    // nothing.
    return room.bottom - room.top;
}

std::wstring WindowText(HWND window) {
    // One more character for the NUL GetWindowTextW writes; the resize keeps only the characters
    // it copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The picture's description for assistive technology, where the system keeps such annotations.
void Describe(HWND window, const std::wstring& description) {
    ComPtr<IAccPropServices> services;
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                  reinterpret_cast<void**>(&services)))) {
        return;
    }
    // An empty description removes an earlier one instead of setting an empty string.
    if (description.empty()) {
        MSAAPROPID id = PROPID_ACC_DESCRIPTION;
        services->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &id, 1);
    } else {
        services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                                 description.c_str());
    }
}

}  // namespace

// The DIB section lives as long as the picture object, which shared_ptr holders keep alive while
// it is shown.
Win32PreviewPicture::~Win32PreviewPicture() {
    if (bitmap) ::DeleteObject(bitmap);
}

WicImageDecoder::WicImageDecoder() = default;

WicImageDecoder::~WicImageDecoder() {
    // WIC's factory is free-threaded: it may go from another thread than the one that made it.
    if (factory_) factory_->Release();
    // CoUninitialize only balances a CoInitializeEx that succeeded, and only on the thread that
    // made that call.
    if (comStarted_ && ::GetCurrentThreadId() == comThread_) ::CoUninitialize();
}

IWICImagingFactory* WicImageDecoder::Factory() {
    if (!factory_) {
        // COM is started on first use, on the thread that first asks for the factory; a thread
        // already in another apartment gets a failure here and comStarted_ stays false. If
        // CoCreateInstance fails, factory_ stays null and every later call fails through
        // OpenStream.
        comStarted_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        comThread_ = ::GetCurrentThreadId();
        ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(&factory_));
    }
    return factory_;
}

std::optional<std::string> WicImageDecoder::Format(std::span<const std::byte> head, const std::string&) {
    // WIC picks its decoders by the data's own patterns; a decoder that opens the first bytes names
    // them, and a picture larger than them is named by the patterns alone.
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    // A head that a decoder opens is named by that decoder; otherwise only the decoders' byte
    // patterns are tried.
    if (SUCCEEDED(OpenDecoder(Factory(), head, stream, decoder))) return ContainerName(decoder.p);
    return MatchingContainer(Factory(), head);
}

std::string WicImageDecoder::FailureReason() const { return failure_; }

// Records WIC's reason for FailureReason; returning true on failure lets the || chains stop at the
// first failing step.
bool WicImageDecoder::Failed(HRESULT result) {
    if (SUCCEEDED(result)) return false;
    failure_ = WicFailureText(result);
    return true;
}

std::optional<PixelSize> WicImageDecoder::Size(std::span<const std::byte> data) {
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
    // Cleared first so the reason always belongs to this call; a nullopt with an empty reason
    // means no WIC step failed.
    failure_.clear();
    // Only the first frame is read.
    if (Failed(OpenDecoder(Factory(), data, stream, decoder)) || Failed(decoder->GetFrame(0, &frame)) ||
        Failed(frame->GetSize(&width, &height))) {
        return std::nullopt;
    }
    return PixelSize{width, height};
}

std::shared_ptr<const PreviewPicture> WicImageDecoder::Decode(std::span<const std::byte> data, PixelSize shown) {
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapScaler> scaler;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0;
    UINT height = 0;
    failure_.clear();
    if (Failed(OpenDecoder(Factory(), data, stream, decoder)) || Failed(decoder->GetFrame(0, &frame)) ||
        Failed(frame->GetSize(&width, &height)) || width == 0 || height == 0) {
        return nullptr;
    }
    // The full frame is checked, not the shown size: 16384 by 16384 takes exactly 1 GiB and
    // passes, while 20000 by 15000 takes 1.2e9 bytes and is refused, with failure_ left empty.
    if (std::uint64_t{width} * height * 4 > AllocationLimit) return nullptr;
    // WIC's scaler gives the picture at the size it is shown; only those pixels are held.
    IWICBitmapSource* source = frame.p;
    const auto shownWidth = static_cast<UINT>(shown.width);
    const auto shownHeight = static_cast<UINT>(shown.height);
    // Only shrinking: a 4000 by 3000 picture shown in 400 by 300 is scaled to 400 by 300, while a
    // zero shown side or a smaller picture keeps its own size.
    if (shownWidth > 0 && shownHeight > 0 && (shownWidth < width || shownHeight < height)) {
        // factory_ is set here, since OpenDecoder succeeded through it.
        if (Failed(factory_->CreateBitmapScaler(&scaler)) ||
            Failed(scaler->Initialize(frame.p, shownWidth, shownHeight, WICBitmapInterpolationModeFant))) {
            return nullptr;
        }
        source = scaler.p;
        width = shownWidth;
        height = shownHeight;
    }
    // Premultiplied BGRA with 8 bits each is the byte order a 32-bit DIB expects, so the pixels
    // are copied without rearranging.
    if (Failed(factory_->CreateFormatConverter(&converter)) ||
        Failed(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as WIC gives its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    auto picture = std::make_shared<Win32PreviewPicture>();
    // A null DC is enough for a DIB_RGB_COLORS section; bits then points at its pixels.
    picture->bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture->bitmap) return nullptr;
    // 32-bit rows need no padding, and the 1 GiB limit keeps stride times height within a UINT.
    const UINT stride = width * 4;
    // On failure the picture's destructor deletes the half-filled bitmap.
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) return nullptr;
    // Premultiplied pixels over white: each channel gains what the pixel's alpha leaves uncovered.
    auto* pixel = static_cast<std::uint8_t*>(bits);
    for (std::uint64_t i = 0; i < std::uint64_t{width} * height; ++i, pixel += 4) {
        // A half-covered red pixel stored as B 0, G 0, R 128, A 128 leaves 127 uncovered and
        // becomes 127, 127, 255: light red over white, fully opaque.
        const int uncovered = 255 - pixel[3];
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(std::min(255, pixel[c] + uncovered));
        pixel[3] = 255;
    }
    picture->width = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    return picture;
}

PreviewPaneWindow::PreviewPaneWindow() : core_(*this, &decoder_) {}

PreviewPaneWindow::~PreviewPaneWindow() {
    // The parent's destruction may already have destroyed the pane along with its own children,
    // hence the IsWindow check.
    if (handle_ && ::IsWindow(handle_)) ::DestroyWindow(handle_);
    // The font goes only after the window that used it.
    if (fixedFont_) ::DeleteObject(fixedFont_);
}

HWND PreviewPaneWindow::Create(HWND parent, HFONT font, const DpiScale& scale) {
    parent_ = parent;
    font_ = font;
    scale_ = scale;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW paneClass{};
    paneClass.lpfnWndProc = PaneProcedure;
    paneClass.hInstance = instance;
    paneClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    paneClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    paneClass.lpszClassName = PaneClass;
    ::RegisterClassW(&paneClass);
    WNDCLASSW pictureClass{};
    pictureClass.lpfnWndProc = PictureProcedure;
    pictureClass.hInstance = instance;
    pictureClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    pictureClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    pictureClass.lpszClassName = PictureClass;
    ::RegisterClassW(&pictureClass);

    // Hidden until the user asks for it, so that the window's design holds.
    handle_ = ::CreateWindowExW(0, PaneClass, L"Preview", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr,
                                instance, this);
    const auto child = [&](const wchar_t* kind, DWORD style, DWORD extended = 0) {
        HWND window = ::CreateWindowExW(extended, kind, L"", WS_CHILD | style, 0, 0, 0, 0, handle_, nullptr, instance,
                                        nullptr);
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return window;
    };
    // The heading and the text box start visible; the skip note, picture and notes show only once
    // ShowPreview gives them content.
    heading = child(L"STATIC", WS_VISIBLE | SS_LEFT | SS_NOPREFIX);
    skipNote = child(L"STATIC", SS_LEFT | SS_NOPREFIX);
    text = child(L"EDIT", WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL |
                             ES_AUTOVSCROLL | WS_TABSTOP,
                 WS_EX_CLIENTEDGE);
    ::SetWindowTextW(text, L"Preview text");  // its accessible name until it shows a file
    ::SendMessageW(text, EM_SETLIMITTEXT, 0, 0);
    // The picture gets the pane's address as its creation parameter so that PictureProcedure can
    // reach PaintPicture.
    picture = ::CreateWindowExW(WS_EX_CLIENTEDGE, PictureClass, L"", WS_CHILD, 0, 0, 0, 0, handle_, nullptr,
                                      instance, this);
    notes = child(L"STATIC", SS_LEFT | SS_NOPREFIX);
    // Sets the fonts, makes the fixed font and lays out the parts for the first time.
    Rescale(font, scale);
    return handle_;
}

void PreviewPaneWindow::Rescale(HFONT font, const DpiScale& scale) {
    font_ = font;
    scale_ = scale;
    for (HWND part : {heading, skipNote, notes}) ::SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    HFONT fixed = ::CreateFontW(-scale(FixedFontPixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                                L"Courier New");
    // The new font is given to the text box before the old one is deleted, so the box never holds
    // a deleted font.
    if (!fixed) throw std::runtime_error("Cannot create the preview's font");
    ::SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(fixed), TRUE);
    if (fixedFont_) ::DeleteObject(fixedFont_);
    fixedFont_ = fixed;
    LayOutParts();
}

RECT PreviewPaneWindow::Layout(RECT area) {
    // A pane not yet made or not shown leaves the whole area to the grid.
    if (!handle_ || !core_.Visible()) return area;
    const int width = area.right - area.left;
    // Two fifths of the width, at least the narrowest, leaving the grid at least as much.
    const int narrowest = scale_(NarrowestWidth);
    // With a narrowest of 160: a width of 1000 gives 400; a width of 250 gives min(160, 90) = 90,
    // because the grid's share wins.
    const int paneWidth = std::min(std::max(width * 2 / 5, narrowest), std::max(width - narrowest, 0));
    RECT grid = area;
    grid.right = area.right - paneWidth;
    ::MoveWindow(handle_, grid.right, area.top, paneWidth, area.bottom - area.top, TRUE);
    return grid;
}

// SW_SHOWNA shows the pane without activating it, so the focus stays where it is.
void PreviewPaneWindow::SetPreviewVisible(bool visible) {
    ::ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
    // The main window gives the pane its room, or gives it back to the grid.
    if (parent_) ::SendMessageW(parent_, WM_SIZE, 0, 0);
    LayOutParts();
}

void PreviewPaneWindow::ShowPreview(const Preview& preview) {
    ::SetWindowTextW(heading, Utf8ToWide(preview.heading).c_str());
    ::SetWindowTextW(skipNote, Utf8ToWide(preview.skipNote).c_str());
    ::ShowWindow(skipNote, preview.skipNote.empty() ? SW_HIDE : SW_SHOWNA);
    std::string lines;
    const bool isPicture = preview.kind == PreviewKind::Image;
    // Holding the shared picture keeps its bitmap alive for WM_PAINT until another preview
    // replaces it.
    shownPicture_ = isPicture ? preview.picture : nullptr;
    const std::wstring description = Utf8ToWide(preview.imageDescription);
    ::SetWindowTextW(picture, description.c_str());
    Describe(picture, description);
    ::KillTimer(handle_, PieceTimer);
    pieces_.clear();
    if (isPicture) {
        // For a picture, its description opens the notes, before the preview's own notes.
        lines = preview.imageDescription;
    } else {
        // The first piece now, the others one by one as the timer's messages come.
        for (const std::string& piece : ShownTextPieces(preview.body)) pieces_.push_back(ForEdit(piece));
        piecesShown_ = 1;
        ::SetWindowTextW(text, pieces_.front().c_str());
        // One piece per WM_TIMER at the shortest period, so other messages are handled between
        // pieces.
        if (pieces_.size() > 1) ::SetTimer(handle_, PieceTimer, USER_TIMER_MINIMUM, nullptr);
    }
    ::ShowWindow(text, isPicture ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(picture, isPicture ? SW_SHOWNA : SW_HIDE);
    for (const std::string& note : preview.notes) lines += (lines.empty() ? "" : "\n") + note;
    ::SetWindowTextW(notes, ForEdit(lines).c_str());
    ::ShowWindow(notes, lines.empty() ? SW_HIDE : SW_SHOWNA);
    // After the texts and visibility are set, since the parts' heights depend on both.
    LayOutParts();
    ::InvalidateRect(picture, nullptr, TRUE);
}

void PreviewPaneWindow::AppendPiece() {
    // A tick that finds nothing left stops the timer.
    if (piecesShown_ >= pieces_.size()) {
        ::KillTimer(handle_, PieceTimer);
        pieces_.clear();
        return;
    }
    // At the end, without moving what the user sees or has selected.
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int firstLine = static_cast<int>(::SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0));
    ::SendMessageW(text, WM_SETREDRAW, FALSE, 0);
    const int length = ::GetWindowTextLengthW(text);
    ::SendMessageW(text, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    ::SendMessageW(text, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pieces_[piecesShown_++].c_str()));
    ::SendMessageW(text, EM_SETSEL, start, end);
    const int nowFirst = static_cast<int>(::SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0));
    ::SendMessageW(text, EM_LINESCROLL, 0, firstLine - nowFirst);
    ::SendMessageW(text, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(text, nullptr, TRUE);
    // The last piece stops the timer at once instead of waiting for an empty tick.
    if (piecesShown_ == pieces_.size()) {
        ::KillTimer(handle_, PieceTimer);
        pieces_.clear();
    }
}

void PreviewPaneWindow::WhenInputRests(std::function<void()> make) {
    // A new request replaces one still waiting and restarts the timer, so only the last request
    // made within PreviewSettleTime runs.
    whenRested_ = std::move(make);
    // A timer of the same id starts again.
    ::SetTimer(handle_, SettleTimer, static_cast<UINT>(PreviewSettleTime.count()), nullptr);
}

void PreviewPaneWindow::PostToWindow(std::function<void()> call) {
    // The function lives on the heap until PaneProcedure takes ownership of it from the message.
    auto* posted = new std::function<void()>(std::move(call));
    // A pane that is gone takes no more calls.
    if (!::PostMessageW(handle_, PostedCall, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

PixelSize PreviewPaneWindow::PictureRoom() const {
    RECT room{};
    // A hidden pane has no room for a picture and gives an empty size.
    if (!::IsWindowVisible(handle_) || !::GetClientRect(picture, &room)) return {};
    if (room.right <= 0 || room.bottom <= 0) {
        // Not laid out yet as a picture: the body's room is the text's.
        if (!::GetClientRect(text, &room) || room.right <= 0 || room.bottom <= 0) return {};
    }
    return {room.right, room.bottom};
}

void PreviewPaneWindow::LayOutParts() {
    if (!handle_) return;
    RECT client{};
    ::GetClientRect(handle_, &client);
    const int margin = scale_(Margin);
    const int width = client.right - 2 * margin;
    int top = margin;
    const auto place = [&](HWND window, int height) {
        ::MoveWindow(window, margin, top, width, height, TRUE);
        // A part of height zero adds no margin below it.
        top += height + (height > 0 ? margin : 0);
    };
    place(heading, TextHeight(heading, font_, WindowText(heading), width));
    place(skipNote, ::IsWindowVisible(skipNote) ? TextHeight(skipNote, font_, WindowText(skipNote), width) : 0);
    const int notesHeight = ::IsWindowVisible(notes) ? TextHeight(notes, font_, WindowText(notes), width) : 0;
    // With a client height of 400, margin 4, heading 16, no skip note and notes 32: top is 24 and
    // the body gets 400 - 24 - 4 - 36 = 336, never less than zero.
    const int bodyHeight = std::max(static_cast<int>(client.bottom) - top - margin - (notesHeight > 0 ? notesHeight + margin : 0), 0);
    ::MoveWindow(text, margin, top, width, bodyHeight, TRUE);
    ::MoveWindow(picture, margin, top, width, bodyHeight, TRUE);
    // The notes go below the body, keeping a margin at the pane's bottom.
    top += bodyHeight + margin;
    ::MoveWindow(notes, margin, top, width, notesHeight, TRUE);
}

void PreviewPaneWindow::PaintPicture(HDC dc, const RECT& room) const {
    // Only pictures made by WicImageDecoder carry a bitmap to paint.
    const auto* shown = dynamic_cast<const Win32PreviewPicture*>(shownPicture_.get());
    if (!shown || !shown->bitmap) return;
    const int roomWidth = room.right - room.left;
    const int roomHeight = room.bottom - room.top;
    if (roomWidth <= 0 || roomHeight <= 0) return;
    // Scaled down to fit, never up, its sides in proportion.
    int width = shown->width;
    int height = shown->height;
    if (width > roomWidth || height > roomHeight) {
        // The sides' proportions are compared by cross-multiplying in 64 bits: 800 by 400 in a 200
        // by 200 room gives 160000 > 80000, so it is drawn 200 by 100, 50 pixels down.
        if (std::int64_t{width} * roomHeight > std::int64_t{height} * roomWidth) {
            height = std::max(1, static_cast<int>(std::int64_t{height} * roomWidth / width));
            width = roomWidth;
        } else {
            width = std::max(1, static_cast<int>(std::int64_t{width} * roomHeight / height));
            height = roomHeight;
        }
    }
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, shown->bitmap);
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchBlt(dc, room.left + (roomWidth - width) / 2, room.top + (roomHeight - height) / 2, width, height, source,
                 0, 0, shown->width, shown->height, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

LRESULT CALLBACK PreviewPaneWindow::PaneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The creation parameter is stored here; messages sent before WM_NCCREATE find no pane, hence
    // the checks below.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* pane = reinterpret_cast<PreviewPaneWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == PostedCall) {
        // The unique_ptr frees the call whether or not it runs.
        const std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
        if (pane) (*call)();
        return 0;
    }
    if (pane && message == WM_TIMER && wParam == SettleTimer) {
        ::KillTimer(window, SettleTimer);
        // The stored work is taken out before it runs, so it may call WhenInputRests again; the
        // timer fires only once per request.
        if (auto make = std::exchange(pane->whenRested_, nullptr)) make();
        return 0;
    }
    if (pane && message == WM_TIMER && wParam == PieceTimer) {
        pane->AppendPiece();
        return 0;
    }
    if (pane && message == WM_SIZE) {
        pane->LayOutParts();
        ::InvalidateRect(pane->picture, nullptr, TRUE);
        return 0;
    }
    // The read-only text box sends this message too and is left out, so it keeps its own
    // background.
    if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) != (pane ? pane->text : nullptr)) {
        // The texts stand on the pane's own face colour.
        ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK PreviewPaneWindow::PictureProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* pane = reinterpret_cast<PreviewPaneWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // The picture is painted into its own client area, fitted and centred by PaintPicture.
    if (pane && message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        RECT room{};
        ::GetClientRect(window, &room);
        pane->PaintPicture(dc, room);
        ::EndPaint(window, &paint);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace zuv::app

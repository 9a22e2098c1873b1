#include "app/win32/run_status.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "app/core/application_title.h"
#include "app/win32/accessible_name.h"
#include "app/win32/text_conversion.h"
#include "app/win32/window_hook.h"

namespace zuv::app {

namespace {

// The bar counts in thousandths of the run's bytes, as the core gives them.
constexpr int ProgressSteps = 1000;

HWND MakeChild(const wchar_t* kind, const wchar_t* text, DWORD style, HWND parent, int id, HFONT font) {
    HWND child = ::CreateWindowExW(0, kind, text, WS_CHILD | style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
    if (!child) throw std::runtime_error("Cannot create the status bar's controls");
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

}  // namespace

RunStatus::RunStatus(HWND statusBar, HWND window, int stopId, HFONT font, const DpiScale& scale)
    : statusBar_(statusBar), window_(window), font_(font), scale_(scale) {
    count_ = MakeChild(WC_STATICW, L"", SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX, statusBar, 0, font);
    // The progress bar's window text is its name; it draws none of it.
    progress_ = MakeChild(PROGRESS_CLASSW, Utf8ToWide(ProgressName).c_str(), PBS_SMOOTH, statusBar, 0, font);
    stop_ = MakeChild(WC_BUTTONW, Utf8ToWide(StopCaption).c_str(), WS_TABSTOP | BS_PUSHBUTTON, statusBar, stopId, font);
    ::SendMessageW(progress_, PBM_SETRANGE32, 0, ProgressSteps);
    // A screen reader would name the bar after the count before it.
    SetAccessibleName(progress_, Utf8ToWide(ProgressName));
    // The status bar keeps its children's commands to itself; the window is told of the click.
    WatchMessages(statusBar_, this, [this](UINT message, WPARAM wParam, LPARAM lParam, const std::function<LRESULT()>& next) {
        if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == stop_)
            return ::SendMessageW(window_, WM_COMMAND, wParam, lParam);
        const LRESULT result = next();
        if (message == WM_SIZE && shown_) Place();
        return result;
    });
}

RunStatus::~RunStatus() {
    StopWatchingMessages(statusBar_, this);
}

void RunStatus::Show(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (shown) {
        ::SendMessageW(progress_, PBM_SETPOS, 0, 0);
        ::SetWindowTextW(count_, L"");
        countText_.clear();
        countWidth_ = scale_(CountMargin);
        countLength_ = 0;
    }
    ::SendMessageW(statusBar_, SB_SIMPLE, shown ? FALSE : TRUE, 0);
    if (shown) Place();
    for (HWND child : {count_, progress_, stop_}) ::ShowWindow(child, shown ? SW_SHOWNA : SW_HIDE);
}

void RunStatus::Place() {
    RECT bar{};
    ::GetClientRect(statusBar_, &bar);
    // The size grip's corner stays free.
    const int grip = scale_.Metric(SM_CXVSCROLL);
    const int right = static_cast<int>(bar.right) - grip;
    const int stop = scale_(StopWidth);
    const int progress = scale_(ProgressWidth);
    int edges[4] = {right - stop - progress - countWidth_, right - stop - progress, right - stop, -1};
    if (edges[0] < 0) edges[0] = 0;
    ::SendMessageW(statusBar_, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
    const HWND children[3] = {count_, progress_, stop_};
    for (int part = 1; part < 4; ++part) {
        RECT place{};
        ::SendMessageW(statusBar_, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&place));
        if (part == 3) place.right = place.left + stop;
        ::MoveWindow(children[part - 1], place.left + 1, place.top + 1, place.right - place.left - 2,
                     place.bottom - place.top - 2, TRUE);
    }
}

int RunStatus::TextRoom() const {
    // The bar draws its text inside a border of a few pixels on each side.
    const int textMargins = scale_(8);
    RECT part{};
    if (shown_) {
        ::SendMessageW(statusBar_, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    } else {
        ::GetClientRect(statusBar_, &part);
        part.right -= scale_.Metric(SM_CXVSCROLL);
    }
    return static_cast<int>(part.right - part.left) - textMargins;
}

void RunStatus::SetPermille(int permille) {
    ::SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(std::clamp(permille, 0, ProgressSteps)), 0);
}

void RunStatus::SetCount(const std::string& text) {
    countText_ = Utf8ToWide(text);
    ::SetWindowTextW(count_, countText_.c_str());
    // The width is measured again only when the text grows by a character: digits are about as wide as
    // each other in the bar's fonts, and the part never shrinks during a run, so the bar does not jitter.
    if (countText_.size() <= countLength_) return;
    countLength_ = countText_.size();
    const int width = CountWidth();
    if (width > countWidth_) {
        countWidth_ = width;
        if (shown_) Place();
    }
}

int RunStatus::CountWidth() const {
    SIZE extent{};
    if (HDC context = ::GetDC(count_)) {
        HGDIOBJ previous = ::SelectObject(context, font_);
        ::GetTextExtentPoint32W(context, countText_.c_str(), static_cast<int>(countText_.size()), &extent);
        ::SelectObject(context, previous);
        ::ReleaseDC(count_, context);
    }
    return static_cast<int>(extent.cx) + scale_(CountMargin);
}

void RunStatus::Rescale(HFONT font, const DpiScale& scale) {
    font_ = font;
    scale_ = scale;
    for (HWND child : {count_, progress_, stop_}) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    countWidth_ = CountWidth();
    if (shown_) Place();
}

}  // namespace zuv::app

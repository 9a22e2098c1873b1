// What the status bar shows while "Unpack!" or an extract runs, beside the name being written: "K of N"
// files, a progress bar of the bytes written (named "Progress" for a screen reader) and a "Stop" button.
// They are children of the status bar, hidden while no run goes on; the bar's first part keeps its text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "app/win32/dpi_scale.h"

namespace zuv::app {

class RunStatus {
public:
    // At 96 pixels per inch: shown through the window's DpiScale.
    static constexpr int CountMargin = 12;  // around the count's text, which sets its part's width
    static constexpr int ProgressWidth = 110;
    static constexpr int StopWidth = 57;

    // Children of `statusBar`, in `font` and at `scale`; a click on "Stop" sends WM_COMMAND with `stopId`
    // to `window`.
    RunStatus(HWND statusBar, HWND window, int stopId, HFONT font, const DpiScale& scale);
    ~RunStatus();
    RunStatus(const RunStatus&) = delete;
    RunStatus& operator=(const RunStatus&) = delete;

    HWND Progress() const { return progress_; }
    HWND Count() const { return count_; }
    HWND Stop() const { return stop_; }
    bool Shown() const { return shown_; }

    // Shows the run's controls, the bar split into parts for them, or hides them and gives the bar back
    // its one simple part.
    void Show(bool shown);
    // The bytes written, in thousandths of the run's total.
    void SetPermille(int permille);
    // The text beside the name, as "3 of 12"; its part is as wide as the text, so that the name keeps the rest.
    void SetCount(const std::string& text);
    // Splits the bar for the controls and places them: after a change of the bar's size.
    void Place();
    // The controls in `font`, their parts sized at `scale`.
    void Rescale(HFONT font, const DpiScale& scale);
    // The width the status text has: the whole bar but its size grip, or during a run the first part.
    int TextRoom() const;

private:
    // The width of the count's part for its text in the font.
    int CountWidth() const;

    HWND statusBar_;
    HWND window_;
    HWND count_;
    HWND progress_;
    HWND stop_;
    HFONT font_;
    DpiScale scale_;
    std::wstring countText_;
    int countWidth_ = 0;
    std::size_t countLength_ = 0;  // of the longest count measured during this run
    bool shown_ = false;
};

}  // namespace zuv::app

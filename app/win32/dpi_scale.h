// The window's pixels per inch, and the design's sizes at them: every size of the design (window_design.h
// and the face's own, all given for 96 pixels per inch) goes through a DpiScale before it reaches a
// control, so that a screen of 150 or 200 percent shows the same window, larger. The calls that know a
// window's own DPI came with Windows 10 (1607); on older systems the screen's DPI holds for every window.
#pragma once

#include <windows.h>

namespace zuv::app {

class DpiScale {
public:
    // The pixels per inch the design's sizes are given in: 1x.
    static constexpr UINT DesignDpi = 96;

    explicit DpiScale(UINT dpi = DesignDpi) : dpi_(dpi == 0 ? DesignDpi : dpi) {}
    // The DPI of the monitor `window` is on (GetDpiForWindow), or the screen's where the system has none.
    static DpiScale OfWindow(HWND window);

    UINT Dpi() const { return dpi_; }
    // `designPixels` (at 96 DPI) at this DPI, rounded to the nearest pixel.
    int operator()(int designPixels) const { return ::MulDiv(designPixels, static_cast<int>(dpi_), DesignDpi); }
    // A system metric (SM_CXEDGE, SM_CXSMICON, ...) at this DPI, at least its 96-DPI size scaled.
    int Metric(int index) const;
    // The system's fonts of window frames, menus and status bars at this DPI.
    NONCLIENTMETRICSW NonClientMetrics() const;

    bool operator==(const DpiScale&) const = default;

private:
    UINT dpi_;
};

}  // namespace zuv::app

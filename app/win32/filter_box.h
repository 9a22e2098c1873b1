// The filter box in the tool bar, after the buttons: the label "Filter", which is also the box's name
// for a screen reader, and an edit box with the cue "Filter names". Its text goes to the core as typed.
#pragma once

#include <windows.h>

#include <string>

#include "app/core/window_design.h"
#include "app/win32/dpi_scale.h"

namespace zuv::app {

class FilterBox {
public:
    // At 96 pixels per inch: shown through the window's DpiScale.
    static constexpr int EditWidth = design::FilterWidth;
    static constexpr int Gap = design::SeparatorWidth;  // between the last button and the label, and the label and the box

    // Children of `toolBar`, in `font` and at `scale`; the box sends EN_CHANGE with the control id `id`
    // to the window that holds the bar, which the bar passes WM_COMMAND on to.
    FilterBox(HWND toolBar, int id, HFONT font, const DpiScale& scale);
    FilterBox(const FilterBox&) = delete;
    FilterBox& operator=(const FilterBox&) = delete;

    HWND Edit() const { return edit_; }
    HWND Label() const { return label_; }

    // The label and the box in `font`, measured at `scale`, and placed again.
    void Rescale(HFONT font, const DpiScale& scale);
    // Places the label and the box after the bar's buttons, the box narrower where the bar is.
    void Place();
    std::wstring Text() const;
    // Gives the box the keyboard focus with its whole text selected, ready to be typed over.
    void Focus();

private:
    HWND toolBar_;
    HWND label_;
    HWND edit_;
    DpiScale scale_;
    int labelWidth_ = 0;
    int editHeight_ = 0;
};

}  // namespace zuv::app

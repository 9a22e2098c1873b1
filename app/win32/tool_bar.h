// The tool bar: flat buttons with their captions under their images, on a transparent bar,
// and after them the filter box (filter_box.h).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "app/core/window_design.h"
#include "app/win32/dpi_scale.h"

namespace zuv::app {

class ImageList;

// Command ids of the tool bar's buttons, sent to the window with WM_COMMAND when one is clicked.
enum ToolButtonId : int {
    OpenButtonId = 101,       // "Open ZUV", image 0
    SeparatorId = 102,      // the separator
    UnpackButtonId = 103,  // "Unpack!", image 2, disabled until a package is listed
};

// The design's sizes, at 96 pixels per inch; the bar shows them through a DpiScale.
inline constexpr int ToolBarHeight = design::ToolBarHeight;  // the buttons and one pixel of edge above and below
inline constexpr int ButtonWidth = design::ButtonWidth;    // the narrowest a button is; a longer caption widens it
inline constexpr int ButtonHeight = design::ButtonHeight;
inline constexpr int SeparatorWidth = design::SeparatorWidth;
inline constexpr int PictureSize = 16;

// A child of `parent` with the control id `id`, sized as SizeToolBar says.
HWND MakeToolBar(HWND parent, int id, HFONT font, const DpiScale& scale, const ImageList& enabled,
                 const ImageList& disabled);

// Gives `bar` `font` and the design's sizes at `scale`, drawn with `enabled`'s images and, for a disabled
// button, with `disabled`'s (both of PictureSize at `scale`). The bar keeps no reference to the lists:
// they must outlive it.
void SizeToolBar(HWND bar, HFONT font, const DpiScale& scale, const ImageList& enabled, const ImageList& disabled);

// The width a button of `bar` needs to show `caption` whole in the bar's font: at least ButtonWidth.
int ButtonWidthFor(HWND bar, const wchar_t* caption, const DpiScale& scale);

// The right edge of the bar's last button, in the bar's coordinates.
int ButtonsRight(HWND bar);

}  // namespace zuv::app

// A text cut in its middle (middle_cut.h) to the width a control gives it in its font.
#pragma once

#include <windows.h>

#include <string>

namespace zuv::app {

// `text` (UTF-8) as wide characters: whole when it fits `width` pixels in `font`, else cut in its
// middle to the most characters that fit.
std::wstring CutToWidth(HWND window, HFONT font, const std::string& text, int width);

}  // namespace zuv::app

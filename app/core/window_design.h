// The main window's design, which every face draws alike: where the window stands, the sizes of its
// parts, the tool bar's captions, the dialogs' texts and the font's size. The texts of what the window
// says while it works stand in application_title.h.
#pragma once

namespace zuv::app {

namespace design {

// The window's outer frame on the screen, in pixels.
inline constexpr int WindowLeft = 348;
inline constexpr int WindowTop = 192;
inline constexpr int WindowWidth = 500;
inline constexpr int WindowHeight = 500;

// The tool bar: its height holds the buttons and one pixel of edge above and below; a button is at
// least this wide, wider where its caption needs more; the separator stands between the two buttons.
inline constexpr int ToolBarHeight = 38;
inline constexpr int ButtonWidth = 57;
inline constexpr int ButtonHeight = 36;
inline constexpr int SeparatorWidth = 8;
inline constexpr char OpenCaption[] = "Open ZUV";
inline constexpr char UnpackCaption[] = "Unpack!";
// The filter field after the buttons, set off from them by a separator's width.
inline constexpr int FilterWidth = 160;

// The grid: the height of every row, the width of the numbering column and of the other five.
inline constexpr int RowHeight = 20;
inline constexpr int NumberColumnWidth = 30;
inline constexpr int ColumnWidth = 64;

// The height in pixels of the characters of the window's font ("MS Sans Serif", 8 point at 96 pixels
// per inch).
inline constexpr int FontPixels = 11;

// The package dialog's filter, as "description|pattern", and the name that the destination dialog
// starts with: the user picks a folder by confirming any name in it.
inline constexpr char PackageDialogFilter[] = "Orvane Package Files|*.zuv";
inline constexpr char DestinationDialogFileName[] = "just_select_the_directory";

}  // namespace design

}  // namespace zuv::app

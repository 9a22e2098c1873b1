// The design's names of the main window's controls, mapped once to what each control is. The faces
// give them as object names (Qt's objectName, the Win32 window class and control ids' names), so that
// tests and tools find a control by its design name; everywhere else the code names controls for what
// they are.
#pragma once

namespace zuv::app {

namespace design_names {

inline constexpr char MainWindow[] = "Form1";           // the main window
inline constexpr char MainWindowClass[] = "TForm1";     // the main window's class (Win32: its window class)
inline constexpr char ToolBar[] = "tbarPack";           // the tool bar along the top
inline constexpr char OpenButton[] = "btnAdd";          // "Open ZUV": lists a package
inline constexpr char Separator[] = "btnPack";          // the separator between the two buttons
inline constexpr char UnpackButton[] = "ToolButton3";   // "Unpack!": unpacks the listed package
inline constexpr char Pictures[] = "imglstPackTbar";    // the buttons' pictures
inline constexpr char DisabledPictures[] = "imglstPackTbarDis";  // the same, for a disabled button
inline constexpr char Grid[] = "StringGrid1";           // the grid of stored files
inline constexpr char StatusBar[] = "StatusBar1";       // the status bar
inline constexpr char PackageDialog[] = "OpenDialog1";  // the dialog that chooses the package
inline constexpr char DestinationDialog[] = "OpenDialog2";  // the dialog that chooses the destination
inline constexpr char Filter[] = "edtFilter";           // the filter field in the tool bar
inline constexpr char FileCount[] = "lblFiles";         // the run's "K of N" in the status bar
inline constexpr char Progress[] = "prgUnpack";         // the run's progress bar
inline constexpr char StopButton[] = "btnStop";         // the run's Stop button
inline constexpr char GridMenu[] = "pmnGrid";           // the grid's context menu
inline constexpr char PreviewDock[] = "dckPreview";     // the preview pane's dock

}  // namespace design_names

}  // namespace zuv::app

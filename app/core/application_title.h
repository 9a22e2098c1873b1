// The texts of the window's own design, shared by every face.
#pragma once

namespace zuv::app {

// The application's title: the window's caption, the task-bar entry and the caption of every message box.
inline constexpr char ApplicationTitle[] = "ZUV Unpacker";

// The status bar's text whenever no unpack runs.
inline constexpr char IdleText[] = "Ready";

// The status bar's text while a stored file is written: this, then the file's stored name.
inline constexpr char ExtractingText[] = "Extracting File: ";

// The browser's controls, named alike by every face (their accessible names and texts).
inline constexpr char FilterName[] = "Filter";               // the filter field's accessible name
inline constexpr char FilterPlaceholder[] = "Filter names";  // its text while empty
inline constexpr char ProgressName[] = "Progress";           // the run's progress bar
inline constexpr char StopCaption[] = "Stop";                // the Stop button's caption and name

}  // namespace zuv::app

// The application's title: the window's caption, the task-bar entry and the caption of every message box.
#pragma once

inline constexpr char ApplicationTitle[] = "ZUV Unpacker";

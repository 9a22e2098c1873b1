// Files dragged out of the window through OLE: a data object that offers them as CF_HDROP, as the
// shell's own windows do, and a drop source that ends the drag on the window itself without a drop.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <filesystem>
#include <vector>

namespace zuv::app {

// A data object holding `files` (full paths) as CF_HDROP, in their order, with a reference count of one
// for the caller.
IDataObject* MakeFileDataObject(const std::vector<std::filesystem::path>& files);

// A drop source for a drag with the left button: Esc cancels; releasing the button drops, unless the
// cursor is over `window` or one of its children, where the drag ends with nothing dropped. A
// reference count of one for the caller.
IDropSource* MakeDropSource(HWND window);

// Drags `files` out of `window` as a copy, until the button is released or Esc pressed; the thread has
// OLE started. True when a target took the files.
bool DragFilesOut(HWND window, const std::vector<std::filesystem::path>& files);

}  // namespace zuv::app

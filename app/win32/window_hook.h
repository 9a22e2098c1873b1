// Watching a window's messages before its own procedure, as SetWindowSubclass does, with what the
// watch needs kept in the program's memory. comctl32's subclasses find their data through a window
// property on every message, which wine asks of its window server each time: on the status bar, whose
// texts and parts change on every frame of an unpack, that was some sixty round trips a frame.
#pragma once

#include <windows.h>

#include <functional>

namespace zuv::app {

// What a watcher does with one message: its own result, or `next()`, the result of the watchers after
// it and of the window's procedure (called at most once, before or after its own work).
using MessageWatcher = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam,
                                             const std::function<LRESULT()>& next)>;

// Puts `watcher`, known by `owner`, in front of the messages of `window`, a window of this thread.
// Watchers added later see a message first. Throws std::runtime_error when the window takes none.
void WatchMessages(HWND window, const void* owner, MessageWatcher watcher);
// Takes the watcher of `owner` away again; the window's own procedure comes back with the last one.
// A window that has gone has none left.
void StopWatchingMessages(HWND window, const void* owner);

}  // namespace zuv::app

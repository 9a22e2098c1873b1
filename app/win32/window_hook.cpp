#include "app/win32/window_hook.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zuv::app {

namespace {

struct Watch {
    const void* owner;
    MessageWatcher watcher;
};

struct Watched {
    WNDPROC procedure = nullptr;  // the window's own
    std::vector<Watch> watches;   // the last added first
};

// The windows of this thread that are watched; their procedure is Procedure below.
thread_local std::unordered_map<HWND, Watched> watched;

LRESULT Pass(HWND window, WNDPROC procedure, const std::vector<Watch>& watches, std::size_t at, UINT message,
             WPARAM wParam, LPARAM lParam) {
    if (at == watches.size()) return ::CallWindowProcW(procedure, window, message, wParam, lParam);
    bool passed = false;
    LRESULT passedResult = 0;
    const std::function<LRESULT()> next = [&] {
        if (!passed) {
            passed = true;
            passedResult = Pass(window, procedure, watches, at + 1, message, wParam, lParam);
        }
        return passedResult;
    };
    return watches[at].watcher(message, wParam, lParam, next);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto found = watched.find(window);
    if (found == watched.end()) return ::DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC procedure = found->second.procedure;
    if (message == WM_NCDESTROY) {
        // The window goes: its own procedure sees its last message.
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
        watched.erase(found);
        return ::CallWindowProcW(procedure, window, message, wParam, lParam);
    }
    // A watcher may add or take away watchers meanwhile: the message goes to those of its start.
    const std::vector<Watch> watches = found->second.watches;
    return Pass(window, procedure, watches, 0, message, wParam, lParam);
}

}  // namespace

void WatchMessages(HWND window, const void* owner, MessageWatcher watcher) {
    auto found = watched.find(window);
    if (found == watched.end()) {
        const auto previous = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
        if (!previous) throw std::runtime_error("Cannot watch a window's messages");
        found = watched.emplace(window, Watched{previous, {}}).first;
    }
    auto& watches = found->second.watches;
    watches.insert(watches.begin(), Watch{owner, std::move(watcher)});
}

void StopWatchingMessages(HWND window, const void* owner) {
    const auto found = watched.find(window);
    if (found == watched.end()) return;
    auto& watches = found->second.watches;
    watches.erase(std::remove_if(watches.begin(), watches.end(), [owner](const Watch& watch) { return watch.owner == owner; }),
                  watches.end());
    if (!watches.empty()) return;
    // The window's own procedure comes back, unless another has been put in front of this one since:
    // then this one stays, and passes every message on.
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC)) != &Procedure) return;
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.procedure));
    watched.erase(found);
}

}  // namespace zuv::app

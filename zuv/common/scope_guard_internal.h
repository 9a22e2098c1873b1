// The one way to undo something however a function ends: by return, by exception or by a stop.
//
//     const ScopeGuard tellChanged([&] { face.GridChanged(); });
#pragma once

#include <utility>

namespace zuv {

// Calls `undo` once, when the guard goes out of scope. `undo` must not throw: it runs during the
// unwinding of an exception as well.
template <typename Undo>
class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(Undo undo) noexcept : undo_(std::move(undo)) {}
    ~ScopeGuard() { undo_(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Undo undo_;
};

}  // namespace zuv

// The window's keyboard commands (window_keys.h) as Qt shortcuts: the window's own, and the grid's
// while it has the focus.
#pragma once

#include <QWidget>
#include <functional>

#include "app/core/window_keys.h"

namespace zuv::app {

// Makes a shortcut for every binding, on `window` or, for the grid's keys, on `grid`; each runs
// `pressed` with its command.
void MakeKeyShortcuts(QWidget& window, QWidget& grid, const std::function<void(KeyCommand)>& pressed);

}  // namespace zuv::app

// The window's keyboard commands (window_keys.h) as Qt shortcuts of the window. The grid's own keys
// (Enter) come from the grid's key handling (EntryGrid::OpenKeyPressed), since the view takes them first.
#pragma once

#include <QWidget>
#include <functional>

#include "app/core/window_keys.h"

namespace zuv::app {

// Makes a shortcut on `window` for every binding that is not the grid's; each runs `pressed` with its
// command.
void MakeKeyShortcuts(QWidget& window, const std::function<void(KeyCommand)>& pressed);

}  // namespace zuv::app

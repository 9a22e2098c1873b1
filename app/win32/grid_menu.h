// The grid's context menu: the window core's items, shown in their order, the disabled ones greyed.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "app/core/context_menu.h"

namespace zuv::app {

// Shows the menu at `place` (screen coordinates) over `owner` until the user chooses or dismisses it:
// the chosen command, or nullopt for none. Throws when the menu cannot be made.
std::optional<MenuCommand> ShowGridMenu(HWND owner, const std::vector<ContextMenuItem>& items, POINT place);

}  // namespace zuv::app

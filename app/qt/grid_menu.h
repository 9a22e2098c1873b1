// The grid's context menu: the window core's items, shown in their order, the disabled ones greyed.
#pragma once

#include <QPoint>
#include <optional>
#include <vector>

#include "app/core/context_menu.h"

class QWidget;

namespace zuv::app {

// Shows the menu at `globalPosition` until the user chooses or dismisses it: the chosen command, or
// nullopt for none.
std::optional<MenuCommand> ShowGridMenu(QWidget* owner, const std::vector<ContextMenuItem>& items,
                                        QPoint globalPosition);

}  // namespace zuv::app

/*
 * Builds a popup menu from the items, runs it until the user picks or dismisses, and maps the
 * returned id back to the item's index. TPM_RETURNCMD makes the choice come back as the return
 * value rather than as a WM_COMMAND.
 */
#include "app/win32/grid_menu.h"

#include <stdexcept>
#include <string>

#include "app/win32/text_conversion.h"
#include "zuv/common/scope_guard_internal.h"

namespace zuv::app {

namespace {
// The menu's items carry their index in the core's list, after this first id.
constexpr UINT FirstMenuItemId = 1000;
}  // namespace

std::optional<MenuCommand> ShowGridMenu(HWND owner, const std::vector<ContextMenuItem>& items, POINT place) {
    HMENU menu = ::CreatePopupMenu();
    if (!menu) throw std::runtime_error("Cannot show the grid's menu");
    // The menu is destroyed on every way out, a throw included.
    const zuv::ScopeGuard destroyMenu([menu] { ::DestroyMenu(menu); });
    for (std::size_t index = 0; index < items.size(); ++index) {
        const std::wstring text = Utf8ToWide(items[index].text);
        const UINT flags = MF_STRING | (items[index].enabled ? MF_ENABLED : MF_GRAYED);
        ::AppendMenuW(menu, flags, FirstMenuItemId + index, text.c_str());
    }
    const auto chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, place.x, place.y, 0, owner, nullptr));
    // A dismissed menu returns 0, below the first id; id 1002 means items[2].
    if (chosen < FirstMenuItemId || chosen - FirstMenuItemId >= items.size()) return std::nullopt;
    const ContextMenuItem& item = items[chosen - FirstMenuItemId];
    if (!item.enabled) return std::nullopt;
    return item.command;
}

}  // namespace zuv::app

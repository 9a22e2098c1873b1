// The grid's context menu (right click, the Menu key, Shift+F10): its items, their texts and whether
// each can be chosen. A face shows the items in this order and hands the chosen command back to
// WindowCore::ContextMenuChosen with the row it was opened on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuv::app {

enum class MenuCommand {
    Extract,       // "Extract "NAME"…": the row's entry, below a chosen destination
    ExtractShown,  // "Extract N shown files…": every shown row's entry; only while a filter is active
    ExtractSelected,  // "Extract N selected files…": the selected rows' entries; only while more than one
                      // row is selected, the row the menu is opened on among them
    Open,          // "Open "NAME"": the row's entry with the system's application for its type
    Preview,       // "Preview": shows or hides the preview pane, on the row's entry
    CopyName,      // "Copy name": the row's stored name, as the grid shows it
};

struct ContextMenuItem {
    MenuCommand command;
    std::string text;  // UTF-8
    bool enabled = true;
};

// What decides the menu.
struct ContextMenuState {
    // The stored name of the row the menu is opened on, as stored; nullopt for a row without an entry
    // (the empty row before a package is listed) or no row at all.
    std::optional<std::string_view> storedName;
    // The name of the folder row the menu is opened on in the folder view (UTF-8), and how many files
    // lie below it: "Extract" takes them all, "Open" enters it.
    std::optional<std::string> folderName;
    std::int32_t folderFileCount = 0;
    bool filterActive = false;
    std::int32_t shownCount = 0;
    // The files of the selection when more than one row is selected, the menu's row among them; nullopt
    // otherwise.
    std::optional<std::int32_t> selectedCount;
    // A preview pane is attached: "Preview" is offered, for any row with an entry.
    bool preview = false;
    // Files can be taken out of the listed package: it is the one "Unpack!" would unpack, and no unpack runs.
    bool extractable = false;
};

std::vector<ContextMenuItem> ContextMenuItems(const ContextMenuState& state);

// The name a menu item shows for a stored name: its last component ("maps/a.map" -> "a.map"), in UTF-8.
std::string MenuName(std::string_view storedName);
// The items cut that name in its middle to this many characters, so that a long name never makes the
// menu wider than a window.
inline constexpr std::size_t MenuNameCharacters = 40;

}  // namespace zuv::app

/*
 * Builds the grid's context menu from a ContextMenuState. A folder row gets a short list: Extract
 * for everything below the folder, Extract selected, Open to enter the folder, a Preview that is
 * never enabled, and Copy name. Any other row gets Extract, Extract selected, Extract shown while
 * a filter is active, Open, Preview and Copy name. Their texts name the row's last path component,
 * cut to MenuNameCharacters.
 */
#include "app/core/context_menu.h"

#include "app/core/middle_cut.h"
#include "zuv/io/ansi_text.h"

namespace zuv::app {

namespace {
constexpr char Ellipsis[] = "\xE2\x80\xA6";  // U+2026

// "Extract N KIND files…", which can be chosen when there is a file to take out.
ContextMenuItem ExtractCounted(MenuCommand command, std::int32_t count, const std::string& kind, bool extractable) {
    // The singular is used only for exactly one; a count of 0 reads "0 ... files" and leaves the
    // item disabled.
    const std::string files = count == 1 ? " file" : " files";
    return {command, "Extract " + std::to_string(count) + " " + kind + files + Ellipsis, count > 0 && extractable};
}
}  // namespace

std::string MenuName(std::string_view storedName) {
    // Stored names separate folders by "/" or "\" on every system.
    const std::size_t slash = storedName.find_last_of("/\\");
    // A name ending in a separator, such as "maps/", has an empty last part, so the whole stored
    // name shows instead.
    const std::string_view last = slash == std::string_view::npos ? storedName : storedName.substr(slash + 1);
    return zuv::AnsiToUtf8(last.empty() ? storedName : last);
}

std::vector<ContextMenuItem> ContextMenuItems(const ContextMenuState& state) {
    const bool hasEntry = state.storedName.has_value();
    const std::string name = hasEntry ? CutInMiddle(MenuName(*state.storedName), MenuNameCharacters) : std::string();
    std::vector<ContextMenuItem> items;
    if (state.folderName) {
        // A folder's Extract needs at least one file below the folder, as well as an extractable
        // package.
        items.push_back({MenuCommand::Extract, "Extract \"" + *state.folderName + "/\"" + Ellipsis,
                         state.folderFileCount > 0 && state.extractable});
        if (state.selectedCount) {
            items.push_back(ExtractCounted(MenuCommand::ExtractSelected, *state.selectedCount, "selected", state.extractable));
        }
        items.push_back({MenuCommand::Open, "Open \"" + *state.folderName + "/\"", true});
        // A folder row's Preview is listed but always disabled.
        if (state.preview) items.push_back({MenuCommand::Preview, "Preview", false});
        items.push_back({MenuCommand::CopyName, "Copy name", true});
        return items;
    }
    items.push_back(
        {MenuCommand::Extract, "Extract \"" + name + "\"" + Ellipsis, hasEntry && state.extractable});
    if (state.selectedCount) {
        items.push_back(ExtractCounted(MenuCommand::ExtractSelected, *state.selectedCount, "selected", state.extractable));
    }
    if (state.filterActive) {
        items.push_back(ExtractCounted(MenuCommand::ExtractShown, state.shownCount, "shown", state.extractable));
    }
    // Unlike Preview, Open also needs an extractable package, so it is disabled during an unpack.
    items.push_back({MenuCommand::Open, "Open \"" + name + "\"", hasEntry && state.extractable});
    // Showing and hiding the pane writes nothing, so it is offered during an unpack too.
    if (state.preview) items.push_back({MenuCommand::Preview, "Preview", hasEntry});
    items.push_back({MenuCommand::CopyName, "Copy name", hasEntry});
    return items;
}

}  // namespace zuv::app

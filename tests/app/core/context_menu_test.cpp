// The context menu's items, their texts and when each can be chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/context_menu.h"

using namespace zuv::app;

namespace {

std::vector<std::string> Texts(const std::vector<ContextMenuItem>& items) {
    std::vector<std::string> texts;
    for (const ContextMenuItem& item : items) texts.push_back(item.text + (item.enabled ? "" : " (off)"));
    return texts;
}

TEST(ContextMenu, ItemsTheirTextsAndWhenEachCanBeChosen) {
    using Texts_ = std::vector<std::string>;
    ContextMenuState state;
    state.storedName = "maps/caf\xE9.map";
    state.extractable = true;
    EXPECT_EQ(Texts(ContextMenuItems(state)),
              (Texts_{"Extract \"caf\xC3\xA9.map\"\xE2\x80\xA6", "Open \"caf\xC3\xA9.map\"", "Copy name"}));

    state.filterActive = true;
    state.shownCount = 1;
    EXPECT_EQ(Texts(ContextMenuItems(state))[1], "Extract 1 shown file\xE2\x80\xA6");
    state.shownCount = 17;
    EXPECT_EQ(Texts(ContextMenuItems(state))[1], "Extract 17 shown files\xE2\x80\xA6");

    // A selection of several rows: its files before the shown ones.
    state.selectedCount = 1;
    EXPECT_EQ(Texts(ContextMenuItems(state))[1], "Extract 1 selected file\xE2\x80\xA6");
    state.selectedCount = 3;
    EXPECT_EQ(Texts(ContextMenuItems(state))[1], "Extract 3 selected files\xE2\x80\xA6");
    EXPECT_EQ(Texts(ContextMenuItems(state))[2], "Extract 17 shown files\xE2\x80\xA6");
    state.selectedCount.reset();

    // During an unpack only the name can be copied; without an entry nothing can be chosen.
    state.extractable = false;
    EXPECT_EQ(Texts(ContextMenuItems(state)), (Texts_{"Extract \"caf\xC3\xA9.map\"\xE2\x80\xA6 (off)",
                                                      "Extract 17 shown files\xE2\x80\xA6 (off)",
                                                      "Open \"caf\xC3\xA9.map\" (off)", "Copy name"}));
    state = {};
    state.extractable = true;
    EXPECT_EQ(Texts(ContextMenuItems(state)),
              (Texts_{"Extract \"\"\xE2\x80\xA6 (off)", "Open \"\" (off)", "Copy name (off)"}));
    // With a preview pane, "Preview" comes before "Copy name", and only shows and hides the pane.
    state.storedName = "x.txt";
    state.extractable = false;
    state.preview = true;
    EXPECT_EQ(Texts(ContextMenuItems(state)), (Texts_{"Extract \"x.txt\"\xE2\x80\xA6 (off)",
                                                      "Open \"x.txt\" (off)", "Preview", "Copy name"}));
    EXPECT_EQ(MenuName("a\\b\\c.txt"), "c.txt");
    EXPECT_EQ(MenuName("folder/"), "folder/");
}

}  // namespace

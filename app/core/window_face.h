// What the window core asks of the window that shows it. Each face (Qt, Win32) implements this over
// its own controls; the core decides what they show and when. Texts are UTF-8, paths the system's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/core/skipped_names_notice.h"

class WindowFace {
public:
    enum class Dialog {
        OpenDialog1,  // chooses the package: "Orvane Package Files|*.zuv", existing files only
        OpenDialog2,  // chooses the destination: starts at "just_select_the_directory", its folder must exist
    };

    virtual ~WindowFace() = default;

    // Shows `dialog` modally over the window: the full path the user confirmed, or nullopt when the user
    // cancelled. The dialog keeps its own file name, so the next showing starts where this one ended.
    virtual std::optional<std::filesystem::path> ShowOpenDialog(Dialog dialog) = 0;
    // The stop box: caption ApplicationTitle, `text` as it is, one OK button; returns once it is closed.
    // A drag or a pressed button that the failure interrupted is abandoned first.
    virtual void ShowFailureBox(const std::string& text) = 0;
    // The warning box with the caption ApplicationTitle, one OK button, and the notice's details where it
    // has any; returns once it is closed.
    virtual void ShowSkippedNamesBox(const SkippedNamesNotice& notice) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetCommandStates(bool openEnabled, bool unpackEnabled) = 0;
    // The grid's cells (WindowCore::Cells) are about to change, and have changed: new rows and texts.
    // Both are called however the change ends, a failure part way included.
    virtual void GridChanging() = 0;
    virtual void GridChanged() = 0;
    // Makes body row `row` the grid's current row, in its current column, and scrolls it into view.
    virtual void SelectRow(std::int32_t row) = 0;
    // Lets the window handle the messages that wait: repaint, move, resize, scroll, and ask to close.
    virtual void ProcessMessages() = 0;
    // Starts the Open command the way a click on "Open ZUV" starts it.
    virtual void ClickOpenButton() = 0;
    // Closes the window, carrying out a close that was kept while an unpack ran.
    virtual void CloseWindow() = 0;
};

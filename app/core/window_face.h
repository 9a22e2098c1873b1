// What the window core asks of the window that shows it. Each face (Qt, Win32) implements this over
// its own controls; the core decides what they show and when. Texts are UTF-8, paths the system's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/core/folder_bar.h"
#include "app/core/run_progress.h"
#include "app/core/run_risk.h"
#include "app/core/skipped_names_notice.h"

namespace zuv::app {

class WindowFace {
public:
    enum class Dialog {
        Package,      // chooses the package: existing files only
        Destination,  // chooses the destination: any name in a folder that exists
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
    // The time by which the core paces what it shows (the system's steady clock; a test's own).
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
    // Closes the window, carrying out a close that was kept while an unpack ran.
    virtual void CloseWindow() = 0;

    // The browser's calls. Each has a body that does nothing, so that a face adds them one by one.

    // The progress of the running unpack beside the status text: the progress bar (accessible name
    // "Progress"), the "K of N" counter and the "Stop" button, shown while `progress.running`.
    virtual void ShowRunProgress(const RunProgress& progress) { (void)progress; }
    // The grid's rows are sorted by `column` (1 to 5), or in table order (0): the header's sort mark.
    virtual void ShowSortOrder(int column, bool descending) { (void)column, (void)descending; }
    // Puts `text` into the filter field without the face reporting it back (Esc empties it).
    virtual void SetFilterText(const std::string& text) { (void)text; }
    // Puts `text` (UTF-8) on the clipboard.
    virtual void CopyToClipboard(const std::string& text) { (void)text; }
    // Opens `file` with the system's application for its type, and returns (the application runs on).
    // A failure to start it throws zuv::Error with the system's reason.
    virtual void OpenWithSystemApplication(const std::filesystem::path& file) { (void)file; }
    // What the system's type database says of `file`, which is about to be opened (run_risk.h). The
    // body knows nothing of it, and such a file is asked about.
    virtual FileTypeFacts TypeFactsOf(const std::filesystem::path& file) {
        (void)file;
        return {};
    }
    // A warning question with Yes and No, No the default answer (Enter, Esc, closing the box): true for
    // Yes. Caption ApplicationTitle. It also asks StopAndCloseQuestion (report_texts.h).
    virtual bool AskRiskQuestion(const std::string& text) {
        (void)text;
        return false;
    }

    // The reports' calls (report_texts.h).

    // Shows the status bar's ShowFolderCaption button beside the status text while `shown`, hides it
    // otherwise; a click on it goes to WindowCore::ShowFolderClicked.
    virtual void OfferShowFolder(bool shown) { (void)shown; }
    // Shows `folder` in the system's file manager, and returns (the file manager runs on). A failure to
    // start it throws zuv::Error with the system's reason.
    virtual void ShowFolder(const std::filesystem::path& folder) { (void)folder; }

    // The folder view's path bar (folder_bar.h): shown with the view, its path, its "Up" and the
    // filter's scope; the "Folders" toggle follows `bar.shown`.
    virtual void ShowFolderBar(const FolderBar& bar) { (void)bar; }

    // The layout's calls.

    // The window's caption (window_title.h): the listed package's name before the application's title.
    virtual void SetWindowTitle(const std::string& title) { (void)title; }
};

}  // namespace zuv::app

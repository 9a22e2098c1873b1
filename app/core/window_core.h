// Everything the main window decides, free of any toolkit: its commands step by step, what each leaves
// after a failure, which commands are enabled, what the grid and the status bar show, and a close that
// waits for an unpack. A face builds the controls, forwards their events here and shows what the core
// asks of it through WindowFace.
//
// Every trigger runs its command to its end; a failure ends the command where it arose and is shown by
// the face's failure box, after which the window carries on. The commands themselves catch nothing.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/column_widths.h"
#include "app/core/context_menu.h"
#include "app/core/entry_selection.h"
#include "app/core/folder_tree.h"
#include "app/core/grid_cells.h"
#include "app/core/listed_package.h"
#include "app/core/name_filter.h"
#include "app/core/preview_pane.h"
#include "app/core/private_folder.h"
#include "app/core/report_texts.h"
#include "app/core/row_order.h"
#include "app/core/row_selection.h"
#include "app/core/window_face.h"
#include "app/core/window_keys.h"

namespace zuv::app {

class UnpackProgress;

class WindowCore {
public:
    explicit WindowCore(WindowFace& face);

    // The creation handler's part of the core: the grid's header texts and the commands' first states.
    void WindowCreated();

    // A click on "Open ZUV": the package dialog, then OpenPackage for the file chosen. A cancel keeps
    // the package that is listed.
    void OpenClicked();
    // A click on "Unpack!" while it is enabled, nothing otherwise: the destination dialog, then Unpack
    // of every entry into the chosen file's folder. A close asked for meanwhile is carried out once it
    // has ended.
    void UnpackClicked();
    // A drop whose first file is `firstFile`: a package name is opened as OpenPackage opens it, without
    // the dialog. Ignored while an unpack runs, and for a file of the private folder (one dragged out of
    // the grid and dropped back onto the window).
    void FilesDropped(const std::filesystem::path& firstFile);
    // The user asks to close the window: true when it may close now. While an unpack runs the face asks
    // StopAndCloseQuestion: Yes stops the run as Stop does and closes the window when it has ended; No
    // lets it go on, and the window stays. False in both cases.
    bool CloseRequested();
    // A click on the status bar's "Show folder", offered after an unpack that wrote every file it was
    // asked for: that package folder in the system's file manager.
    void ShowFolderClicked();
    // A face whose system application for `file` (a file "Open" took out) failed after
    // OpenWithSystemApplication had returned: the failure box, naming the package and the stored file.
    void SystemApplicationFailed(const std::filesystem::path& file, const std::string& message);

    // Runs `command`; a failure that escapes it is shown by the face's failure box.
    void RunCommand(const std::function<void()>& command);

    // The command line, once the window shows (command_line.h): PACKAGE is opened as the Open command
    // opens a dropped file, without the dialog and whatever its extension; with --unpack-here it is then
    // unpacked into the folder that holds it, without dialogs, and the window closes when the unpack has
    // ended, after its boxes are closed. Arguments it cannot read show the failure box.
    void Start(const std::vector<std::filesystem::path>& arguments);
    // The program's exit status once the window has closed (command_line.h): 1 after a refused command
    // line, or an --unpack-here that refused the file or did not unpack every file of it.
    int ExitStatus() const { return exitStatus_; }

    // The filter field's text changed (UTF-8): the grid shows the rows it keeps, and the idle text says
    // "N of M stored files shown" while it is active.
    void FilterChanged(const std::string& text);
    // A click on the header of `column`: sorts the shown rows by it, reverses on a second click, and
    // restores table order for column 0.
    void HeaderClicked(int column);
    // The face's current row moved: the core keeps its entry current when the shown rows change.
    void CurrentRowChanged(std::int32_t row);

    // The context menu opened on shown row `row` (or -1 for none), and the face's answer.
    std::vector<ContextMenuItem> ContextMenu(std::int32_t row) const;
    void ContextMenuChosen(MenuCommand command, std::int32_t row);
    // A drag of shown row `row` out of the grid: the entries of the selection when the row is one of
    // several selected rows, else the row's own, taken out into a new folder of the private folder through
    // the engine; the files to offer, in table order, or none (a failure has been shown).
    std::vector<std::filesystem::path> DragOutFiles(std::int32_t row);

    // The face's selected rows changed (Ctrl-click, Shift-click, Shift+arrows, Ctrl+A, a click). The
    // current row stays the one CurrentRowChanged reports.
    void SelectionChanged(const RowSelection& rows);
    const RowSelection& Selection() const { return selection_; }

    // Stop (the button, or Esc while an unpack runs): the unpack ends after the piece it writes; the file
    // being written leaves nothing, and the status bar says "Stopped: K of N files unpacked" until the next
    // command.
    void StopClicked();
    // Esc anywhere in the window: Stop while an unpack runs, else empties an active filter (through
    // WindowFace::SetFilterText and FilterChanged).
    void EscapePressed();
    // The window is closing for good: the private folder goes.
    void WindowClosed();

    // The preview pane the face made (after WindowCreated); it follows the current entry from then on and
    // rests while an unpack runs. The context menu offers "Preview" once one is attached.
    void AttachPreview(PreviewPane* pane);
    // F3, Space on the grid, the context menu's "Preview": shows or hides the pane.
    void PreviewToggled();

    // The layout: the grid's column widths for `freeWidth` pixels of row (column_widths.h), a column the
    // user dragged to `width`, and a key of window_keys.h pressed while body row `currentRow` is current.
    ColumnWidthList GridColumnWidths(int freeWidth, const TextMeasure& measure) const;
    void ColumnDragged(int column, int width) { columnWidths_.Keep(column, width); }
    // The face's pixels changed size (the window moved to a screen of another DPI): the widths the user
    // dragged become `numerator` / `denominator` of what they were, so that they show as much as before.
    void PixelsScaled(int numerator, int denominator) { columnWidths_.Scale(numerator, denominator); }
    void KeyCommandPressed(KeyCommand command, std::int32_t currentRow);

    // How many threads the engine unpacks with; 0, the default, takes as many as `zuv extract` does.
    void SetUnpackThreads(unsigned threads) { unpackThreads_ = threads; }

    // The folder view (folder_view.h), shown or hidden by the "Folders" toggle; the flat list is the
    // first view. The view lists the package folder at first, and the package folder of each package
    // listed while it is shown; the path bar (WindowFace::ShowFolderBar) follows it.
    void FoldersToggled(bool shown);
    // Where the filter searches in the folder view: the whole package, or the current folder and below.
    void FilterScopeChanged(FilterScope scope);
    // Double-click or Enter on shown row `row`: a folder row's folder is entered, its first row current,
    // and true; false for any other row.
    bool FolderRowActivated(std::int32_t row);
    // Backspace, Alt+Up, the path bar's "Up": the folder above the current one, with the folder left
    // as the current row. Nothing at the package folder or in the flat list.
    void FolderUpPressed();
    // The path bar's text confirmed: that folder is entered, or the failure box names a path the
    // package has no folder at.
    void FolderPathEntered(const std::string& path);
    bool FoldersShown() const { return foldersShown_; }
    // The entries that shown row `row` stands for, in table order: a file row its entry, a folder row
    // every file below its folder, any other row none. The commands on a row take these.
    std::vector<std::int32_t> EntriesOfRow(std::int32_t row) const;

    // The entry index shown in row `row`, nullopt for a row without an entry.
    std::optional<std::int32_t> EntryAt(std::int32_t row) const;
    const NameFilter& Filter() const { return cells_.Filter(); }
    RowOrder Order() const { return cells_.Order(); }
    const PrivateFolder& TemporaryFolder() const { return privateFolder_; }

    bool OpenEnabled() const { return !unpacking_; }
    bool UnpackEnabled() const { return unpackOffered_ && !unpacking_; }
    bool Unpacking() const { return unpacking_; }
    const GridCells& Cells() const { return cells_; }
    // The package the grid lists, and the one that "Unpack!" unpacks while it is enabled.
    const ListedPackage& Listed() const { return listed_; }

private:
    // How a run of the engine ended, for the commands that go on with its file.
    struct RunEnd {
        bool completed = false;
        bool skipped = false;  // names were passed over (and told)
        std::filesystem::path lastFile;
        std::vector<std::filesystem::path> files;  // every file written, when the run was asked to keep them
        std::int64_t filesWritten = 0;
        std::filesystem::path packageFolder;  // where the entries went
    };

    // Runs `command` as a command of the window: a stop's text gives way to the idle text first, a
    // failure shows its box, and a close kept during an unpack is carried out after it. False when the
    // command failed.
    bool RunWindowCommand(const std::function<void()>& command);
    bool TryCommand(const std::function<void()>& command);
    // The Open command for `package`, whatever chose it (the dialog, a drop, the command line): its header
    // check, then its table read whole and listed. A wrong signature or a failure while reading leaves the
    // listing on view and "Unpack!" disabled; failures are thrown.
    void OpenPackage(const std::filesystem::path& package);
    // What a run is for: what it tells at its end, and what it keeps.
    enum class RunPurpose {
        Unpack,      // the user's: a complete run ends in UnpackedText
        UnpackHere,  // the command line's, after which the window closes
        TakeOut,     // for a drag or "Open": the files written are kept for RunEnd::files
    };
    // The engine's run over `selection` of the listed package into destination / <package folder>, with
    // progress and Stop; boxes for skipped names, failures thrown.
    RunEnd Unpack(const std::filesystem::path& destination, const EntrySelection& selection, RunPurpose purpose);
    // Holds the commands off while an unpack runs, and gives them back.
    void BeginRun(UnpackProgress& progress);
    void EndRun(UnpackProgress& progress);
    // Takes `entries` out into a new folder inside the private folder: their files, in table order, or
    // none when the run did not complete.
    std::vector<std::filesystem::path> TakeOut(const std::vector<std::int32_t>& entries);
    // The entries a command on row `row` takes: the selection's when the row is one of several selected
    // rows, else the row's own.
    std::vector<std::int32_t> EntriesForRow(std::int32_t row) const;
    // Row `row` is selected, and so is another: commands on it take the selection.
    bool OneOfSeveralSelected(std::int32_t row) const;
    void ExtractEntries(const std::vector<std::int32_t>& entries);
    // After an unpack that the user asked for (not a take-out): a complete one offers to show the folder.
    void TellUnpacked(const RunEnd& end);
    void OpenEntry(std::int32_t entry);
    void ReShow(const NameFilter& filter, RowOrder order);
    std::string IdleStatus() const;
    bool Extractable() const { return unpackOffered_ && !unpacking_; }
    // Tells the pane the current entry of the listed package.
    void FollowPreview();
    std::vector<std::int32_t> ShownEntries() const;

    // The folder view of `folder`, with the row of `currentFolder` current if it is shown there, else
    // the first row; and the path bar.
    void ShowFolder(FolderTree::Folder folder, std::optional<FolderTree::Folder> currentFolder = std::nullopt);
    // The folder view of the listed package's folder; a failure to make its tree leaves the flat list.
    void ListFolders();
    void TellFolderBar();
    // The folder of shown row `row` in the folder view, or nullopt.
    std::optional<FolderTree::Folder> FolderAt(std::int32_t row) const;

    // Shows `dialog`: the path the user confirmed, nullopt for a cancel.
    std::optional<std::filesystem::path> Choose(WindowFace::Dialog dialog);
    void UpdateCommandStates();

    WindowFace& face_;
    GridCells cells_;
    ColumnWidths columnWidths_;
    std::optional<std::int32_t> currentEntry_;
    RowSelection selection_;
    ListedPackage listed_;
    PreviewPane* preview_ = nullptr;
    PrivateFolder privateFolder_;
    // The end of the last unpack (stopped, or complete), shown instead of the idle text until the next
    // command.
    std::optional<std::string> stoppedText_;
    // What the running command concerns, for its failure's box.
    FailureSubject failureSubject_;
    // The package folder that "Show folder" shows while it is offered.
    std::optional<std::filesystem::path> unpackedFolder_;
    bool askingToClose_ = false;
    // The files "Open" handed to the system's application, with what they were taken out of.
    std::vector<std::pair<std::filesystem::path, FailureSubject>> openedFiles_;
    // Read by the engine's threads as well.
    std::atomic<bool> stopRequested_ = false;
    unsigned unpackThreads_ = 0;
    // The folder view: its tree is the listed table's, made when the view is first shown for it.
    std::shared_ptr<const FolderTree> folderTree_;
    FilterScope filterScope_ = FilterScope::WholePackage;
    bool foldersShown_ = false;
    bool unpackOffered_ = false;
    bool unpacking_ = false;
    bool closeKept_ = false;
    bool closed_ = false;
    int exitStatus_ = 0;
};

}  // namespace zuv::app

#include "app/core/window_core.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

#include "app/core/application_title.h"
#include "app/core/command_line.h"
#include "app/core/package_extension.h"
#include "app/core/run_risk.h"
#include "app/core/unpack_progress.h"
#include "app/core/window_title.h"
#include "zuv/common/scope_guard_internal.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/io/ansi_text.h"
#include "zuv/read/directory_walk.h"
#include "zuv/unpack/unpack.h"

namespace zuv::app {

namespace fs = std::filesystem;

WindowCore::WindowCore(WindowFace& face) : face_(face) {}

void WindowCore::WindowCreated() {
    face_.GridChanging();
    cells_.SetHeaderText(1, "Filename");
    cells_.SetHeaderText(2, "Version");
    cells_.SetHeaderText(3, "Offset");
    cells_.SetHeaderText(4, "Compressed");
    cells_.SetHeaderText(5, "Size");
    // Column 0 of every body row, "1." in the first, is the grid's own numbering.
    face_.GridChanged();
    face_.SetStatusText(IdleText);
    UpdateCommandStates();
}

void WindowCore::RunCommand(const std::function<void()>& command) {
    TryCommand(command);
}

bool WindowCore::TryCommand(const std::function<void()>& command) {
    failureSubject_ = {};
    try {
        command();
        return true;
    } catch (const std::exception& failure) {
        face_.ShowFailureBox(FailureReport(failureSubject_, failure.what()));
        return false;
    }
}

bool WindowCore::RunWindowCommand(const std::function<void()>& command) {
    if (stoppedText_) {
        stoppedText_.reset();
        face_.SetStatusText(IdleStatus());
    }
    if (unpackedFolder_) {
        unpackedFolder_.reset();
        face_.OfferShowFolder(false);
    }
    const bool succeeded = TryCommand(command);
    if (closeKept_) {
        closeKept_ = false;
        closed_ = true;
        face_.CloseWindow();
    }
    return succeeded;
}

void WindowCore::OpenClicked() {
    if (!OpenEnabled()) return;
    RunWindowCommand([this] {
        if (const std::optional<fs::path> package = Choose(WindowFace::Dialog::Package)) OpenPackage(*package);
    });
}

void WindowCore::UnpackClicked() {
    if (!UnpackEnabled()) return;
    RunWindowCommand([this] {
        const std::optional<fs::path> chosen = Choose(WindowFace::Dialog::Destination);
        if (chosen) TellUnpacked(Unpack(chosen->parent_path(), EntrySelection::All(*listed_.entries, listed_.entryCount), RunPurpose::Unpack));
    });
}

void WindowCore::TellUnpacked(const RunEnd& end) {
    if (!end.completed || end.packageFolder.empty()) return;
    unpackedFolder_ = end.packageFolder;
    face_.OfferShowFolder(true);
}

void WindowCore::SystemApplicationFailed(const fs::path& file, const std::string& message) {
    FailureSubject subject;
    for (const auto& [opened, from] : openedFiles_) {
        if (opened == file) subject = from;
    }
    face_.ShowFailureBox(FailureReport(subject, message));
}

void WindowCore::ShowFolderClicked() {
    if (!unpackedFolder_) return;
    const fs::path folder = *unpackedFolder_;
    RunCommand([this, &folder] { face_.ShowFolder(folder); });
}

void WindowCore::Start(const std::vector<fs::path>& arguments) {
    const CommandLine line = ReadCommandLine(arguments);
    if (!line.failure.empty()) {
        exitStatus_ = CommandLineFailed;
        face_.ShowFailureBox(line.failure);
        return;
    }
    if (!line.package) return;
    // Until every file of the package is written, an unpack asked for has failed.
    if (line.unpackHere) exitStatus_ = CommandLineFailed;
    std::error_code error;
    fs::path package = fs::absolute(*line.package, error);
    if (package.empty()) package = *line.package;

    // The user named the file: it is opened as a dropped one is, without the dialog, and whatever its
    // extension.
    const bool opened = RunWindowCommand([this, &package] { OpenPackage(package); });
    if (!line.unpackHere || closed_) return;
    if (opened && unpackOffered_) {
        // Beside the package, as the "Unpack here" of a file manager promises.
        RunWindowCommand([this, &package] {
            const RunEnd end = Unpack(package.parent_path(), EntrySelection::All(*listed_.entries, listed_.entryCount), RunPurpose::UnpackHere);
            if (end.completed && !end.skipped) exitStatus_ = 0;
        });
    }
    // Whatever happened has been told in a box the user closed; a close asked for meanwhile is done.
    if (!closed_) {
        closed_ = true;
        face_.CloseWindow();
    }
}

std::string WindowCore::IdleStatus() const {
    // What the user is typing is told before how the last unpack ended.
    if (!cells_.Filter().Valid()) return InvalidPatternText(cells_.Filter().Text(), cells_.StoredRows());
    if (stoppedText_) return *stoppedText_;
    if (!cells_.Filter().Active()) return IdleText;
    const std::int32_t stored = cells_.StoredRows();
    return std::to_string(cells_.Rows()) + " of " + std::to_string(stored) +
           (stored == 1 ? " stored file shown" : " stored files shown");
}

void WindowCore::ReShow(const NameFilter& filter, RowOrder order) {
    // The rows change under the selection; the face reports the one it starts again from.
    selection_ = RowSelection();
    {
        face_.GridChanging();
        const zuv::ScopeGuard tellGridChanged([this] { face_.GridChanged(); });
        cells_.Show(filter, order);
    }
    // During an unpack the bar shows the file being written; the idle text follows at its end.
    if (!unpacking_) face_.SetStatusText(IdleStatus());
    if (currentEntry_) {
        if (const auto row = cells_.RowOf(*currentEntry_)) face_.SelectRow(*row);
    }
    FollowPreview();
}

void WindowCore::FilterChanged(const std::string& text) {
    if (text == cells_.Filter().Text()) return;
    ReShow(NameFilter(text), cells_.Order());
}

void WindowCore::HeaderClicked(int column) {
    const RowOrder order = OrderAfterHeaderClick(cells_.Order(), column);
    ReShow(cells_.Filter(), order);
    face_.ShowSortOrder(order.column, order.descending);
}

void WindowCore::CurrentRowChanged(std::int32_t row) {
    currentEntry_ = EntryAt(row);
    FollowPreview();
}

void WindowCore::AttachPreview(PreviewPane* pane) {
    preview_ = pane;
    FollowPreview();
}

void WindowCore::PreviewToggled() {
    if (preview_) preview_->Toggle();
}

void WindowCore::FollowPreview() {
    if (preview_) preview_->Follow(listed_.path, listed_.entries, currentEntry_);
}

std::optional<std::int32_t> WindowCore::EntryAt(std::int32_t row) const {
    if (row < 0 || row >= cells_.Rows()) return std::nullopt;
    const std::int32_t entry = cells_.EntryAt(row);
    if (entry < 0 || entry >= cells_.StoredRows()) return std::nullopt;
    return entry;
}

std::vector<std::int32_t> WindowCore::ShownEntries() const {
    std::vector<std::int32_t> entries;
    for (std::int32_t row = 0; row < cells_.Rows(); ++row) {
        if (const auto entry = EntryAt(row)) entries.push_back(*entry);
    }
    return entries;
}

std::vector<ContextMenuItem> WindowCore::ContextMenu(std::int32_t row) const {
    ContextMenuState state;
    if (const auto entry = EntryAt(row)) state.storedName = listed_.Entry(*entry).Name;
    if (const auto folder = FolderAt(row)) {
        state.folderName = std::string(folderTree_->NameOf(*folder));
        state.folderFileCount = static_cast<std::int32_t>(folderTree_->EntriesBelow(*folder).size());
    }
    state.filterActive = cells_.Filter().Active();
    state.shownCount = state.filterActive ? static_cast<std::int32_t>(ShownEntries().size()) : cells_.Rows();
    if (OneOfSeveralSelected(row))
        state.selectedCount = static_cast<std::int32_t>(EntriesOfRows(cells_, selection_).size());
    state.extractable = Extractable();
    state.preview = preview_ != nullptr;
    return ContextMenuItems(state);
}

void WindowCore::ContextMenuChosen(MenuCommand command, std::int32_t row) {
    const std::optional<std::int32_t> entry = EntryAt(row);
    switch (command) {
        case MenuCommand::Extract:
            if (Extractable()) {
                const std::vector<std::int32_t> entries = EntriesOfRow(row);
                if (!entries.empty()) RunWindowCommand([this, &entries] { ExtractEntries(entries); });
            }
            return;
        case MenuCommand::ExtractShown:
            if (cells_.Filter().Active() && Extractable()) {
                RunWindowCommand([this] { ExtractEntries(ShownEntries()); });
            }
            return;
        case MenuCommand::ExtractSelected:
            if (OneOfSeveralSelected(row) && Extractable()) {
                RunWindowCommand([this, row] { ExtractEntries(EntriesForRow(row)); });
            }
            return;
        case MenuCommand::Open:
            // A folder opens in the grid, which writes nothing.
            if (FolderAt(row)) {
                FolderRowActivated(row);
                return;
            }
            if (entry && Extractable()) RunWindowCommand([this, &entry] { OpenEntry(*entry); });
            return;
        case MenuCommand::CopyName:
            if (const auto folder = FolderAt(row)) face_.CopyToClipboard(folderTree_->PathOf(*folder) + '/');
            if (entry) {
                face_.CopyToClipboard(zuv::AnsiToUtf8(listed_.Entry(*entry).Name));
            }
            return;
        case MenuCommand::Preview:
            if (!entry) return;
            currentEntry_ = entry;
            FollowPreview();
            PreviewToggled();
            return;
    }
}

void WindowCore::ExtractEntries(const std::vector<std::int32_t>& entries) {
    if (entries.empty()) return;
    // The destination is asked for as "Unpack!" asks for it; the entries go where "Unpack!" would put them.
    const std::optional<fs::path> chosen = Choose(WindowFace::Dialog::Destination);
    if (chosen) {
        TellUnpacked(Unpack(chosen->parent_path(), EntrySelection::Of(*listed_.entries, listed_.entryCount, entries), RunPurpose::Unpack));
    }
}

std::vector<fs::path> WindowCore::TakeOut(const std::vector<std::int32_t>& entries) {
    if (entries.empty()) return {};
    const fs::path folder = privateFolder_.NewFolder();
    RunEnd end = Unpack(folder, EntrySelection::Of(*listed_.entries, listed_.entryCount, entries), RunPurpose::TakeOut);
    if (!end.completed) return {};
    return std::move(end.files);
}

std::vector<std::int32_t> WindowCore::EntriesForRow(std::int32_t row) const {
    if (OneOfSeveralSelected(row)) return EntriesOfRows(cells_, selection_);
    return EntriesOfRow(row);
}

std::vector<std::int32_t> WindowCore::EntriesOfRow(std::int32_t row) const {
    return EntriesOfRows(cells_, RowSelection({{row, row}}));
}

bool WindowCore::OneOfSeveralSelected(std::int32_t row) const {
    return selection_.RowCount() > 1 && selection_.Contains(row);
}

void WindowCore::SelectionChanged(const RowSelection& rows) {
    selection_ = rows;
}

void WindowCore::OpenEntry(std::int32_t entry) {
    const std::vector<fs::path> files = TakeOut({entry});
    if (files.empty()) return;
    const fs::path* file = &files.front();
    failureSubject_ = {listed_.path, std::string(listed_.Entry(entry).Name)};
    openedFiles_.emplace_back(*file, failureSubject_);
    if (const std::optional<std::string> risk = RunRisk(*file, FirstBytesOf(*file), face_.TypeFactsOf(*file))) {
        const std::string name = MenuName(listed_.Entry(entry).Name);
        if (!face_.AskRiskQuestion(RunRiskQuestion(name, *risk))) return;
    }
    face_.OpenWithSystemApplication(*file);
}

std::vector<fs::path> WindowCore::DragOutFiles(std::int32_t row) {
    if (!Extractable()) return {};
    const std::vector<std::int32_t> entries = EntriesForRow(row);
    std::vector<fs::path> files;
    RunWindowCommand([this, &entries, &files] { files = TakeOut(entries); });
    return files;
}

ColumnWidthList WindowCore::GridColumnWidths(int freeWidth, const TextMeasure& measure) const {
    return columnWidths_.Decide(cells_, freeWidth, measure);
}

void WindowCore::KeyCommandPressed(KeyCommand command, std::int32_t currentRow) {
    switch (command) {
        case KeyCommand::Open: OpenClicked(); return;
        case KeyCommand::Unpack: UnpackClicked(); return;
        case KeyCommand::OpenCurrentFile: ContextMenuChosen(MenuCommand::Open, currentRow); return;
    }
}

void WindowCore::StopClicked() {
    if (unpacking_) stopRequested_ = true;
}

void WindowCore::EscapePressed() {
    if (unpacking_) {
        StopClicked();
        return;
    }
    if (cells_.Filter().Text().empty()) return;
    face_.SetFilterText(std::string());
    FilterChanged(std::string());
}

void WindowCore::WindowClosed() {
    privateFolder_.Remove();
}

void WindowCore::FilesDropped(const std::filesystem::path& firstFile) {
    // The table and the package path stay as they are while an unpack reads them.
    if (unpacking_) return;
    // A file dragged out of the grid and let go over the window itself is no package to open.
    if (privateFolder_.Holds(firstFile)) return;
    if (!HasPackageExtension(firstFile)) {
        face_.ShowFailureBox(NotAPackageNameText(firstFile));
        return;
    }
    RunWindowCommand([this, &firstFile] { OpenPackage(firstFile); });
}

bool WindowCore::CloseRequested() {
    if (!unpacking_) return true;
    // A second request while the question is open, or after Yes, adds nothing.
    if (askingToClose_ || closeKept_) return false;
    askingToClose_ = true;
    const zuv::ScopeGuard asked([this] { askingToClose_ = false; });
    if (face_.AskRiskQuestion(StopAndCloseQuestion)) {
        // The run ends after the piece it writes, as Stop ends it; the window closes when it has ended.
        closeKept_ = true;
        StopClicked();
    }
    return false;
}

void WindowCore::UpdateCommandStates() {
    face_.SetCommandStates(OpenEnabled(), UnpackEnabled());
}

std::optional<fs::path> WindowCore::Choose(WindowFace::Dialog dialog) {
    return face_.ShowOpenDialog(dialog);
}

void WindowCore::OpenPackage(const fs::path& package) {
    // Until the new table is complete, the listed table no longer belongs to the package being opened:
    // a wrong signature or a failure while reading leaves the listing on view, but never offers to
    // unpack it from this other file.
    const bool offered = unpackOffered_;
    unpackOffered_ = false;
    UpdateCommandStates();

    failureSubject_.package = package;
    std::optional<zuv::PackageTable> directory = zuv::ReadPackageTable(package);
    if (!directory) {
        face_.ShowFailureBox(NotAPackageText(package));
        return;
    }

    // Entry numbers now name the new package's entries.
    currentEntry_.reset();
    selection_ = RowSelection();
    listed_.path = package;
    listed_.version = directory->Version;
    listed_.entryCount = directory->EntryCount;
    listed_.directoryOffset = directory->DirectoryOffset;
    listed_.entries = std::make_shared<const zuv::EntryTable>(std::move(directory->Entries));
    // The caption names the package the grid now lists, whose columns fit afresh.
    columnWidths_.Forget();
    face_.SetWindowTitle(WindowTitle(listed_.path));

    // A number the grid cannot show ends the listing with "Range check error"; the table is complete
    // by then, and "Unpack!" stays as it was.
    unpackOffered_ = offered;
    UpdateCommandStates();
    bool filterCleared = false;
    // The old package's folders are gone with its table: the folder view lists the new package's once
    // it is listed whole, and until then the path bar shows no folder of the old one.
    folderTree_.reset();
    const zuv::ScopeGuard folderBarFollows([this] {
        if (foldersShown_ && !cells_.Folders()) TellFolderBar();
    });
    {
        face_.GridChanging();
        const zuv::ScopeGuard tellGridChanged([this, &filterCleared] {
            face_.GridChanged();
            // A new listing shows its first row as the current one.
            if (!currentEntry_) currentEntry_ = EntryAt(0);
            FollowPreview();
            // A filter's count follows the new listing, and a cleared filter's gives way to the idle text.
            if (filterCleared || !cells_.Filter().Text().empty()) face_.SetStatusText(IdleStatus());
        });
        // Another package starts unfiltered: the filter was typed for the names of the last one.
        if (!cells_.Filter().Text().empty()) {
            filterCleared = true;
            face_.SetFilterText(std::string());
            cells_.Show(NameFilter(), cells_.Order());
        }
        cells_.List(listed_.entries, listed_.entryCount);
    }

    unpackOffered_ = true;
    UpdateCommandStates();

    if (foldersShown_) ListFolders();
}

void WindowCore::BeginRun(UnpackProgress& progress) {
    unpacking_ = true;
    stopRequested_ = false;
    UpdateCommandStates();
    if (preview_) preview_->SetBusy(true);
    progress.Tell(true);
}

void WindowCore::EndRun(UnpackProgress& progress) {
    progress.Tell(false);
    face_.SetStatusText(IdleStatus());
    unpacking_ = false;
    stopRequested_ = false;
    UpdateCommandStates();
    // The run moved the current row; the pane catches up.
    if (preview_) preview_->SetBusy(false);
    FollowPreview();
}

WindowCore::RunEnd WindowCore::Unpack(const fs::path& destination, const EntrySelection& selection, RunPurpose purpose) {
    // A copy: the table stays whole for the run whatever the window lists meanwhile.
    const ListedPackage listed = listed_;

    UnpackProgress progress(face_, cells_, selection.Count(), selection.BytesTotal());
    if (purpose == RunPurpose::TakeOut) progress.KeepWrittenFiles();
    const auto tellSkipped = [&] {
        if (!progress.SkippedNames().empty()) face_.ShowSkippedNamesBox(SkippedNamesText(progress.SkippedNames()));
    };
    zuv::UnpackOptions options;
    options.selects = selection.Selects();
    options.stopRequested = [this] { return stopRequested_.load(std::memory_order_relaxed); };
    // As many threads as `zuv extract` takes by default. The core still hears of each file on this
    // thread, in table order, and lets the window's messages in by time (unpack_progress.h).
    options.threads = unpackThreads_ != 0 ? unpackThreads_ : std::max(1u, std::thread::hardware_concurrency());
    RunEnd end;
    try {
        // While the unpack lets the window's messages in, nothing may start another command or change
        // the table under it; the idle text (or the stop's) comes back however the unpack ends, and the
        // progress goes.
        BeginRun(progress);
        const zuv::ScopeGuard endRun([&] { EndRun(progress); });
        const zuv::UnpackOutcome outcome =
            zuv::Unpack(listed.path, *listed.entries, listed.entryCount, destination, &progress, options);
        end.completed = outcome == zuv::UnpackOutcome::Completed;
        if (!end.completed) stoppedText_ = StoppedText(progress.FilesWritten(), progress.FileCount());
        if (end.completed && purpose == RunPurpose::Unpack) stoppedText_ = UnpackedText(progress.FilesWritten(), progress.PackageFolder());
    } catch (...) {
        // The failure's box names the entry whose turn it was, where there was one.
        failureSubject_.package = listed.path;
        failureSubject_.storedName = progress.UnfinishedName();
        // The names skipped before a failure are told as well; the failure goes on to its own box.
        tellSkipped();
        throw;
    }
    tellSkipped();
    end.skipped = !progress.SkippedNames().empty();
    end.lastFile = progress.LastFile();
    if (purpose == RunPurpose::TakeOut) end.files = progress.WrittenFiles();
    end.filesWritten = progress.FilesWritten();
    end.packageFolder = progress.PackageFolder();
    return end;
}

void WindowCore::FoldersToggled(bool shown) {
    if (shown == foldersShown_) return;
    foldersShown_ = shown;
    if (!shown) {
        face_.GridChanging();
        {
            const zuv::ScopeGuard tellGridChanged([this] { face_.GridChanged(); });
            cells_.ShowFlat();
        }
        TellFolderBar();
        if (!unpacking_) face_.SetStatusText(IdleStatus());
        if (currentEntry_) {
            if (const auto row = cells_.RowOf(*currentEntry_)) face_.SelectRow(*row);
        }
        FollowPreview();
        return;
    }
    // Before a package is listed, the view waits for one.
    if (listed_.path.empty()) {
        TellFolderBar();
        return;
    }
    RunWindowCommand([this] { ListFolders(); });
}

void WindowCore::ListFolders() {
    bool listed = false;
    const zuv::ScopeGuard flatOnFailure([this, &listed] {
        if (listed) return;
        foldersShown_ = false;
        TellFolderBar();
    });
    if (!folderTree_) folderTree_ = std::make_shared<const FolderTree>(FolderTree::Of(listed_.path, *listed_.entries));
    ShowFolder(FolderTree::Root);
    listed = true;
}

void WindowCore::ShowFolder(FolderTree::Folder folder, std::optional<FolderTree::Folder> currentFolder) {
    {
        face_.GridChanging();
        const zuv::ScopeGuard tellGridChanged([this] { face_.GridChanged(); });
        cells_.ShowFolder(folderTree_, folder, filterScope_);
    }
    std::int32_t row = 0;
    if (currentFolder) row = cells_.Folders()->RowOfFolder(*currentFolder).value_or(0);
    currentEntry_ = EntryAt(row);
    if (row < cells_.Rows()) face_.SelectRow(row);
    if (!unpacking_) face_.SetStatusText(IdleStatus());
    FollowPreview();
    TellFolderBar();
}

void WindowCore::TellFolderBar() {
    FolderBar bar;
    bar.shown = foldersShown_;
    bar.scope = filterScope_;
    const FolderView* view = cells_.Folders();
    bar.path = FolderPathText(view ? view->Tree().PathOf(view->Current()) : std::string());
    bar.upEnabled = view && view->Current() != FolderTree::Root;
    face_.ShowFolderBar(bar);
}

void WindowCore::FilterScopeChanged(FilterScope scope) {
    if (scope == filterScope_) return;
    filterScope_ = scope;
    const FolderView* view = cells_.Folders();
    if (!view) {
        TellFolderBar();
        return;
    }
    const FolderTree::Folder current = view->Current();
    {
        face_.GridChanging();
        const zuv::ScopeGuard tellGridChanged([this] { face_.GridChanged(); });
        cells_.ShowFolder(folderTree_, current, filterScope_);
    }
    if (!unpacking_) face_.SetStatusText(IdleStatus());
    if (currentEntry_) {
        if (const auto row = cells_.RowOf(*currentEntry_)) face_.SelectRow(*row);
    }
    FollowPreview();
    TellFolderBar();
}

std::optional<FolderTree::Folder> WindowCore::FolderAt(std::int32_t row) const {
    const FolderView* view = cells_.Folders();
    if (!view || row < 0 || row >= view->Count()) return std::nullopt;
    const FolderView::Row shown = view->At(row);
    if (shown.folder < 0) return std::nullopt;
    return shown.folder;
}

bool WindowCore::FolderRowActivated(std::int32_t row) {
    const std::optional<FolderTree::Folder> folder = FolderAt(row);
    if (!folder) return false;
    ShowFolder(*folder);
    return true;
}

void WindowCore::FolderUpPressed() {
    const FolderView* view = cells_.Folders();
    if (!view) return;
    const FolderTree::Folder left = view->Current();
    if (const auto parent = view->Tree().ParentOf(left)) ShowFolder(*parent, left);
}

void WindowCore::FolderPathEntered(const std::string& path) {
    RunWindowCommand([this, &path] {
        const FolderView* view = cells_.Folders();
        if (!view) return;
        const std::optional<FolderTree::Folder> folder = view->Tree().Find(FolderOfPathText(path));
        if (!folder) {
            // The bar shows the folder that stays current.
            TellFolderBar();
            throw std::runtime_error(NoSuchFolderText(path));
        }
        ShowFolder(*folder);
    });
}


}  // namespace zuv::app

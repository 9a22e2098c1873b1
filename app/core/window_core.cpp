#include "app/core/window_core.h"

#include <exception>

#include "app/core/application_title.h"
#include "app/core/failure_text.h"
#include "app/core/package_extension.h"
#include "app/core/unpack_progress.h"
#include "zuv/read/directory_walk.h"
#include "zuv/unpack/unpack.h"

WindowCore::WindowCore(WindowFace& face) : face_(face) {}

void WindowCore::FormCreate() {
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
    try {
        command();
    } catch (const std::exception& failure) {
        face_.ShowFailureBox(FailureText(failure.what()));
    }
}

void WindowCore::OpenClicked() {
    if (!OpenEnabled()) return;
    RunCommand([this] { btnAddClick(); });
}

void WindowCore::UnpackClicked() {
    if (!UnpackEnabled()) return;
    RunCommand([this] { ToolButton3Click(); });
    if (closeKept_) {
        closeKept_ = false;
        face_.CloseWindow();
    }
}

void WindowCore::FilesDropped(const std::filesystem::path& firstFile) {
    // The table and the package path stay as they are while an unpack reads them.
    if (unpacking_) return;
    RunCommand([this, &firstFile] { WMDropFiles(firstFile); });
}

bool WindowCore::CloseRequested() {
    if (!unpacking_) return true;
    // The unpack writes its remaining files first; the window closes when it has ended.
    closeKept_ = true;
    return false;
}

void WindowCore::UpdateCommandStates() {
    face_.SetCommandStates(OpenEnabled(), UnpackEnabled());
}

bool WindowCore::Execute(WindowFace::Dialog dialog, std::vector<std::filesystem::path>& files) {
    files.clear();
    std::optional<std::filesystem::path> chosen = face_.ShowOpenDialog(dialog);
    if (!chosen) return false;
    files = {std::move(*chosen)};
    return true;
}

void WindowCore::btnAddClick() {
    // One-shot: whichever way this command ends, the next click shows the dialog again.
    struct ClearDropFlag {
        ~ClearDropFlag() { OpenedByDrop = false; }
    } clearDropFlag;

    if (!OpenedByDrop) {
        // A cancel puts back the path of the package that is still listed, so "Unpack!" goes on
        // unpacking that one.
        std::vector<std::filesystem::path> listed = OpenDialog1Files;
        if (!Execute(WindowFace::Dialog::OpenDialog1, OpenDialog1Files)) {
            OpenDialog1Files = std::move(listed);
            return;
        }
    }
    if (OpenDialog1Files.empty()) return;

    // Until the new table is complete, the listed table no longer belongs to the package in the file
    // list: a wrong signature or a failure while reading leaves the listing on view, but never offers
    // to unpack it from this other file.
    const bool offered = unpackOffered_;
    unpackOffered_ = false;
    UpdateCommandStates();

    std::optional<zuv::PackageTable> directory = zuv::ReadPackageTable(OpenDialog1Files.front());
    if (!directory) return;

    EntryCount = directory->EntryCount;
    DirectoryOffset = directory->DirectoryOffset;
    Entries = std::make_shared<const EntryTable>(std::move(directory->Entries));

    // A number the grid cannot show ends the listing with "Range check error"; the table is complete
    // by then, and "Unpack!" stays as it was.
    unpackOffered_ = offered;
    UpdateCommandStates();
    {
        face_.GridChanging();
        struct TellGridChanged {
            WindowFace& face;
            ~TellGridChanged() { face.GridChanged(); }
        } tellGridChanged{face_};
        cells_.List(Entries, EntryCount);
    }

    unpackOffered_ = true;
    UpdateCommandStates();
}

void WindowCore::ToolButton3Click() {
    if (!Execute(WindowFace::Dialog::OpenDialog2, OpenDialog2Files)) return;
    const std::filesystem::path destination = OpenDialog2Files.front().parent_path();
    const std::filesystem::path package = OpenDialog1Files.front();
    const std::shared_ptr<const EntryTable> table = Entries;

    // While the unpack lets the window's messages in, nothing may start another command or change the
    // table under it; the idle text comes back however the unpack ends.
    struct HoldCommandsOff {
        WindowCore& core;
        explicit HoldCommandsOff(WindowCore& c) : core(c) {
            core.unpacking_ = true;
            core.UpdateCommandStates();
        }
        ~HoldCommandsOff() {
            core.face_.SetStatusText(IdleText);
            core.unpacking_ = false;
            core.UpdateCommandStates();
        }
    };

    UnpackProgress progress(face_);
    const auto tellSkipped = [&] {
        if (!progress.SkippedNames().empty()) face_.ShowSkippedNamesBox(SkippedNamesText(progress.SkippedNames()));
    };
    try {
        HoldCommandsOff holdCommandsOff(*this);
        zuv::Unpack(package, *table, EntryCount, destination, &progress);
    } catch (...) {
        // The names skipped before a failure are told as well; the failure goes on to its own box.
        tellSkipped();
        throw;
    }
    tellSkipped();
}

void WindowCore::WMDropFiles(const std::filesystem::path& firstFile) {
    if (!HasPackageExtension(firstFile)) return;
    OpenDialog1Files = {firstFile};
    OpenedByDrop = true;
    face_.ClickOpenButton();
    // The flag belongs to the one Open command the click started; a click that started none leaves it
    // for no other.
    OpenedByDrop = false;
}

// Everything the main window decides, free of any toolkit: its commands step by step, what each leaves
// after a failure, which commands are enabled, what the grid and the status bar show, and a close that
// waits for an unpack. A face builds the controls, forwards their events here and shows what the core
// asks of it through WindowFace.
//
// Every trigger runs its command to its end; a failure ends the command where it arose and is shown by
// the face's failure box, after which the window carries on. The commands themselves catch nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "app/core/grid_cells.h"
#include "app/core/program_state.h"
#include "app/core/window_face.h"

class WindowCore {
public:
    explicit WindowCore(WindowFace& face);

    // The creation handler's part of the core: the grid's header texts and the commands' first states.
    void FormCreate();

    // A click on "Open ZUV": the Open command (btnAddClick).
    void OpenClicked();
    // A click on "Unpack!": the Unpack command (ToolButton3Click) while it is enabled, nothing otherwise;
    // a close asked for meanwhile is carried out once it has ended.
    void UnpackClicked();
    // A drop whose first file is `firstFile` (WMDropFiles): a package name starts the Open command for it,
    // through the face's click on "Open ZUV". Ignored while an unpack runs.
    void FilesDropped(const std::filesystem::path& firstFile);
    // The user asks to close the window: true when it may close now; false while an unpack runs, which
    // keeps the request and closes the window when it has ended.
    bool CloseRequested();

    // Runs `command`; a failure that escapes it is shown by the face's failure box.
    void RunCommand(const std::function<void()>& command);

    bool OpenEnabled() const { return !unpacking_; }
    bool UnpackEnabled() const { return unpackOffered_ && !unpacking_; }
    bool Unpacking() const { return unpacking_; }
    const GridCells& Cells() const { return cells_; }

    // The dialogs' lists of chosen files. Showing a dialog empties its list, a confirmed dialog leaves
    // exactly the chosen path in it, and a drop fills OpenDialog1's without showing it. The commands
    // take their paths from the first entry.
    std::vector<std::filesystem::path> OpenDialog1Files;
    std::vector<std::filesystem::path> OpenDialog2Files;

private:
    void btnAddClick();
    void ToolButton3Click();
    void WMDropFiles(const std::filesystem::path& firstFile);
    // Shows `dialog` and keeps its answer in `files`; false for a cancel.
    bool Execute(WindowFace::Dialog dialog, std::vector<std::filesystem::path>& files);
    void UpdateCommandStates();

    WindowFace& face_;
    GridCells cells_;
    bool unpackOffered_ = false;
    bool unpacking_ = false;
    bool closeKept_ = false;
};

// A face for the window core's tests: answers the dialogs from a script, records what the core shows,
// and runs a test's own code where the window would let its messages in.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/window_core.h"
#include "app/core/window_face.h"

using namespace zuv::app;

class FakeFace : public WindowFace {
public:
    FakeFace();

    WindowCore core;

    // Answers to the next dialogs, in order; a dialog beyond them is cancelled.
    FakeFace& Choose(const std::filesystem::path& file);
    FakeFace& Cancel();

    // What the face was asked to show, in order.
    std::vector<Dialog> dialogsShown;
    std::vector<std::string> failureBoxes;
    std::vector<SkippedNamesNotice> skippedBoxes;
    std::vector<std::string> statusTexts;
    std::vector<std::int32_t> rowsSelected;
    int gridChanges = 0;
    int closes = 0;
    bool openEnabled = false;
    bool unpackEnabled = false;
    bool gridChanging = false;
    // Runs each time the core lets messages in.
    std::function<void()> onMessages;
    int messageRounds = 0;
    // The face's clock goes on by this much each time the core reads it: by default every moment of an
    // unpack is far enough from the last to be drawn; zero stops the clock.
    std::chrono::milliseconds clockStep{1000};
    // How far the clock goes on while the face lets messages in: a face that draws slowly.
    std::chrono::milliseconds messagesTake{0};
    std::chrono::steady_clock::time_point Now() const override;
    // The browser's calls.
    std::vector<RunProgress> progress;
    std::vector<std::pair<int, bool>> sortMarks;
    std::vector<std::string> filterTexts;
    std::vector<std::string> clipboard;
    std::vector<std::filesystem::path> opened;
    std::vector<std::string> riskQuestions;
    bool riskAnswer = false;
    // The reports' calls: each OfferShowFolder, and each folder shown in the file manager.
    std::vector<bool> showFolderOffers;
    std::vector<std::filesystem::path> foldersShown;
    // What the face says of a file's type: plain text unless a test says otherwise.
    std::function<FileTypeFacts(const std::filesystem::path&)> typeFacts;

    // The grid as a face shows it: the UTF-8 texts of one body row.
    std::vector<std::string> Row(int row) const;
    std::string Status() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }

    std::optional<std::filesystem::path> ShowOpenDialog(Dialog dialog) override;
    void ShowFailureBox(const std::string& text) override;
    void ShowSkippedNamesBox(const SkippedNamesNotice& notice) override;
    void SetStatusText(const std::string& text) override;
    void SetCommandStates(bool open, bool unpack) override;
    void GridChanging() override;
    void GridChanged() override;
    void SelectRow(std::int32_t row) override;
    void ProcessMessages() override;
    void CloseWindow() override;
    void ShowRunProgress(const RunProgress& shown) override;
    void ShowSortOrder(int column, bool descending) override;
    void SetFilterText(const std::string& text) override;
    void CopyToClipboard(const std::string& text) override;
    void OpenWithSystemApplication(const std::filesystem::path& file) override;
    FileTypeFacts TypeFactsOf(const std::filesystem::path& file) override;
    bool AskRiskQuestion(const std::string& text) override;
    void OfferShowFolder(bool shown) override;
    void ShowFolder(const std::filesystem::path& folder) override;
    // The folder view's path bar, each time it is shown.
    std::vector<FolderBar> folderBars;
    void ShowFolderBar(const FolderBar& bar) override { folderBars.push_back(bar); }

private:
    mutable std::chrono::steady_clock::time_point now_;
    std::deque<std::optional<std::filesystem::path>> answers_;
};

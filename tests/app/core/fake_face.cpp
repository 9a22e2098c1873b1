/*
 * Plays the window for WindowCore's tests. Each face call is appended to a public vector or
 * counter. Open dialogs take their answers, in order, from the queue that Choose and Cancel fill.
 * now_ is a clock that advances on every read and every message round. A test queues answers,
 * drives core, then inspects the records.
 */
#include "tests/app/core/fake_face.h"

#include <stdexcept>

using namespace zuv::app;

// WindowCreated runs in the body, after every member is built, so whatever it asks of the face
// lands in vectors that already exist.
FakeFace::FakeFace() : core(*this) {
    core.WindowCreated();
}

FakeFace& FakeFace::Choose(const std::filesystem::path& file) {
    answers_.emplace_back(file);
    return *this;
}

// A queued nullopt, not an empty queue, so a cancel can stand before later Choose answers.
FakeFace& FakeFace::Cancel() {
    answers_.emplace_back(std::nullopt);
    return *this;
}

std::vector<std::string> FakeFace::Row(int row) const {
    std::vector<std::string> cells;
    for (int column = 0; column < GridCells::ColumnCount; ++column) cells.push_back(core.Cells().Text(row, column));
    return cells;
}

std::optional<std::filesystem::path> FakeFace::ShowOpenDialog(Dialog dialog) {
    dialogsShown.push_back(dialog);
    // A dialog is modal: nothing of the core runs while it is shown.
    if (answers_.empty()) return std::nullopt;
    std::optional<std::filesystem::path> answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void FakeFace::ShowFailureBox(const std::string& text) {
    failureBoxes.push_back(text);
}

void FakeFace::ShowSkippedNamesBox(const SkippedNamesNotice& notice) {
    skippedBoxes.push_back(notice);
}

void FakeFace::SetStatusText(const std::string& text) {
    statusTexts.push_back(text);
}

void FakeFace::SetCommandStates(bool open, bool unpack) {
    openEnabled = open;
    unpackEnabled = unpack;
}

void FakeFace::GridChanging() {
    // Throwing turns a nested or unpaired GridChanging/GridChanged into a test failure instead of
    // a silent miscount.
    if (gridChanging) throw std::logic_error("the grid changes twice at once");
    gridChanging = true;
}

void FakeFace::GridChanged() {
    if (!gridChanging) throw std::logic_error("the grid changed without being told first");
    gridChanging = false;
    ++gridChanges;
}

void FakeFace::SelectRow(std::int32_t row) {
    rowsSelected.push_back(row);
}

void FakeFace::ProcessMessages() {
    ++messageRounds;
    now_ += messagesTake;
    if (onMessages) onMessages();
}

std::chrono::steady_clock::time_point FakeFace::Now() const {
    // now_ is mutable so this const read can advance it: from its default start with clockStep
    // 1000 ms, reads give 1 s then 2 s, or 2.3 s if a ProcessMessages with messagesTake 300 ms
    // came between them.
    now_ += clockStep;
    return now_;
}

void FakeFace::CloseWindow() {
    ++closes;
}

void FakeFace::ShowRunProgress(const RunProgress& shown) {
    progress.push_back(shown);
}

void FakeFace::ShowSortOrder(int column, bool descending) {
    sortMarks.emplace_back(column, descending);
}

void FakeFace::SetFilterText(const std::string& text) {
    filterTexts.push_back(text);
}

void FakeFace::CopyToClipboard(const std::string& text) {
    clipboard.push_back(text);
}

void FakeFace::OpenWithSystemApplication(const std::filesystem::path& file) {
    opened.push_back(file);
}

FileTypeFacts FakeFace::TypeFactsOf(const std::filesystem::path& file) {
    if (typeFacts) return typeFacts(file);
    FileTypeFacts facts;
    facts.typed = true;
    facts.types = {"text/plain"};
    return facts;
}

bool FakeFace::AskRiskQuestion(const std::string& text) {
    riskQuestions.push_back(text);
    return riskAnswer;
}

void FakeFace::OfferShowFolder(bool shown) {
    showFolderOffers.push_back(shown);
}

void FakeFace::ShowFolder(const std::filesystem::path& folder) {
    foldersShown.push_back(folder);
}

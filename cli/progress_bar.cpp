/*
 * Keeps one progress line on a terminal, showing bytes done against a total. SetName, Add and
 * Forget change the state and go through Update, which draws the first state at once and later
 * ones no more often than the redraw interval. Draw rebuilds the whole line each time. Erase and
 * the destructor clear it only while something is shown.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <array>

#include "cli/display_text.h"
#include "cli/platform.h"

namespace zuv::cli {

namespace {

// Redraw at most this often: a package of many small files would otherwise spend its time on the terminal.
constexpr auto RedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t BarCells = 24;

// Divides by 1024 until below it or at TiB: 1536 gives "1.5 KiB", and 1023 gives "1023 B".
std::string HumanBytes(double bytes) {
    constexpr std::array<const char*, 5> Units = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    while (bytes >= 1024.0 && unit + 1 < Units.size()) {
        bytes /= 1024.0;
        ++unit;
    }
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), unit == 0 ? "%.0f %s" : "%.1f %s", bytes, Units[unit]);
    return text.data();
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* terminal, std::uint64_t total)
    : terminal_(terminal), total_(total), start_(Clock::now()), lastDraw_(start_) {}

ProgressBar::~ProgressBar() { Erase(); }

void ProgressBar::SetName(std::string displayName) {
    name_ = std::move(displayName);
    Update();
}

void ProgressBar::Add(std::uint64_t bytes) {
    done_ += bytes;
    Update();
}

void ProgressBar::Forget(std::uint64_t bytes) {
    // Clamped, so forgetting more than the total leaves 0 rather than wrapping around.
    total_ -= std::min(bytes, total_);
    Update();
}

void ProgressBar::Erase() {
    if (!drawn_) return;
    std::fputs("\r\033[K", terminal_);
    std::fflush(terminal_);
    drawn_ = false;
}

void ProgressBar::Update() {
    const Clock::time_point now = Clock::now();
    // The first state is drawn at once, so that even a short run shows what it does.
    if (everDrawn_ && now - lastDraw_ < RedrawInterval) return;
    lastDraw_ = now;
    Draw();
}

void ProgressBar::Draw() {
    // An empty total counts as done; 3 of 4 bytes gives 0.75, which fills 18 of the 24 cells.
    const double fraction = total_ == 0 ? 1.0 : std::min(1.0, static_cast<double>(done_) / static_cast<double>(total_));
    const auto filled = static_cast<std::size_t>(fraction * BarCells);
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();

    std::string line = "[";
    line.append(filled, '#').append(BarCells - filled, ' ').append("] ");
    std::array<char, 8> percent{};
    std::snprintf(percent.data(), percent.size(), "%3d%%", static_cast<int>(fraction * 100.0));
    line += percent.data();
    line += "  " + HumanBytes(static_cast<double>(done_)) + " of " + HumanBytes(static_cast<double>(total_));
    if (seconds > 0.0 && done_ > 0) line += "  " + HumanBytes(static_cast<double>(done_) / seconds) + "/s";
    line += "  ";

    // Keep to one line: a line that wraps cannot be redrawn in place.
    const std::size_t columns = TerminalColumns(terminal_) - 1;
    // The name gets what the figures leave of the width less one: with 60 used of 80 columns, it
    // gets 19. Figures too wide for that are cut, and then no name shows.
    const std::size_t used = DisplayWidth(line);
    if (used < columns) line += FitToWidth(name_, columns - used);
    else line = std::string(FitToWidth(line, columns));

    // Goes back to the line's start and erases to its end, so nothing of a longer line drawn
    // before remains.
    std::fputs("\r\033[K", terminal_);
    std::fputs(line.c_str(), terminal_);
    std::fflush(terminal_);
    drawn_ = true;
    everDrawn_ = true;
}

}  // namespace zuv::cli

// zuv extract: the window's Unpack command with the destination from the command line.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/display_text.h"
#include "cli/messages.h"
#include "cli/open_package.h"
#include "zuv/read/name_pattern.h"
#include "cli/platform.h"
#include "cli/progress_bar.h"
#include "cli/stop_signals.h"
#include "zuv/io/ansi_text.h"
#include "zuv/read/directory_walk.h"
#include "zuv/read/entry_data_internal.h"
#include "zuv/common/errors.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/unpack/unpack.h"

namespace zuv::cli {

namespace fs = std::filesystem;

namespace {

// Patterns are matched against the decoded name, the text that `zuv list` shows and the user copies.
// "*" also matches "/": "*.txt" selects text files in every folder, as archive tools' patterns usually do.
class PatternFilter {
public:
    explicit PatternFilter(const std::vector<std::string>& patterns)
        : patterns_(patterns), matched_(patterns.size(), false) {}

    bool Selects(const PackageEntry& entry) {
        const std::string name = AnsiToUtf8(entry.Name);
        bool selected = false;
        // Every pattern is tried, not only up to the first match, so that each one knows whether it matched.
        for (std::size_t i = 0; i < patterns_.size(); ++i) {
            if (MatchesPattern(patterns_[i], name)) {
                matched_[i] = true;
                selected = true;
            }
        }
        return selected;
    }

    std::vector<std::string> Unmatched() const {
        std::vector<std::string> unmatched;
        for (std::size_t i = 0; i < patterns_.size(); ++i) {
            if (!matched_[i]) unmatched.push_back(patterns_[i]);
        }
        return unmatched;
    }

private:
    const std::vector<std::string>& patterns_;
    std::vector<bool> matched_;
};

class ExtractReporter : public UnpackObserver {
public:
    explicit ExtractReporter(const ExtractOptions& options)
        : verbose_(options.verbose), stdoutIsTerminal_(IsTerminal(stdout)), destination_(ArgumentPath(options.destination)) {}

    void DrawBar(std::unique_ptr<ProgressBar> bar) { bar_ = std::move(bar); }

    bool Skipped() const { return skipped_; }

    void PackageFolderReady(const fs::path& packageFolder) override {
        // The engine writes below the absolute destination; -v shows paths as the user wrote it.
        writtenFolder_ = packageFolder;
        std::error_code ignored;
        fs::path relative = packageFolder.lexically_relative(fs::absolute(destination_, ignored));
        shownFolder_ = relative.empty() ? packageFolder : (destination_ / relative).lexically_normal();
    }

    void EntryStarting(std::int32_t, const PackageEntry& entry) override {
        if (bar_) bar_->SetName(DisplayName(entry.Name));
    }

    void BytesWritten(std::uint64_t count) override {
        if (bar_) bar_->Add(count);
    }

    // Warned at once, so that a failure further on cannot hide what was skipped before it.
    void EntrySkipped(std::int32_t, const PackageEntry& entry, SkipReason reason) override {
        // Unsafe names never counted in the total; the others did.
        if (bar_ && entry.HasData() && reason != SkipReason::UnsafeName) bar_->Forget(entry.Size);
        if (reason == SkipReason::Exists) return;
        skipped_ = true;
        if (bar_) bar_->Erase();
        WarnSkipped(entry.Name, reason);
    }

    void EntryWritten(std::int32_t, const PackageEntry&, const fs::path& file) override {
        if (!verbose_) return;
        // The bar and these lines share the screen only when both streams go to the terminal.
        if (bar_ && stdoutIsTerminal_) bar_->Erase();
        fs::path relative = file.lexically_relative(writtenFolder_);
        fs::path shown = relative.empty() ? file : (shownFolder_ / relative).lexically_normal();
        const std::u8string text = shown.u8string();
        std::cout << EscapeControls(std::string(text.begin(), text.end())) << '\n';
        if (stdoutIsTerminal_) std::cout.flush();
    }

    // Ends the bar before the warnings that follow a complete run.
    void Finish() { bar_.reset(); }

private:
    bool verbose_;
    std::unique_ptr<ProgressBar> bar_;
    bool stdoutIsTerminal_;
    fs::path destination_;
    fs::path writtenFolder_;
    fs::path shownFolder_;
    bool skipped_ = false;
};

// Tells each pattern that selected nothing; true when there was one.
bool ReportUnmatched(const PatternFilter& filter) {
    const std::vector<std::string> unmatched = filter.Unmatched();
    for (const std::string& pattern : unmatched) {
        PrintError("no stored file matches \"" + EscapeControls(pattern) + "\"");
    }
    return !unmatched.empty();
}

// `extract -O`: the data of the selected stored files, one after another, on standard output. As for
// extraction to disk, the directory's failures end the run before any data is written, and the first
// entry that fails ends it there.
bool WriteToStdout(const ExtractOptions& options, PatternFilter& filter) {
    const fs::path package = ArgumentPath(options.package);
    const auto nothing = [](auto&&...) {};
    if (!WalkPackageDirectory(package, nothing, nothing)) throw NotAPackage(options.package);
    const InputFile file = InputFile::OpenForStream(package);
    StopSignals stopSignals;
    bool stopped = false;
    WalkPackageDirectory(package, nothing, [&](std::int32_t, const PackageEntry& entry) {
        if (stopped || (!options.patterns.empty() && !filter.Selects(entry)) || !entry.HasData()) return;
        stopped = InflateEntry(file, entry, [](std::span<const std::byte> bytes) {
                      if (StopSignals::Requested()) return false;
                      if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
                          throw ToolError("cannot write the output: " + SystemErrorText(errno));
                      }
                      return true;
                  }).stopped;
    });
    return !stopped;
}

}  // namespace

int RunExtract(const ExtractOptions& options) {
    PatternFilter filter(options.patterns);
    if (options.toStdout) {
        if (!WriteToStdout(options, filter)) return StopSignals::ExitStatus();
        return ReportUnmatched(filter) ? ExitFailure : ExitSuccess;
    }
    UnpackOptions unpackOptions;
    unpackOptions.keepExisting = options.keepExisting;
    unpackOptions.threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    if (!options.patterns.empty()) {
        unpackOptions.selects = [&filter](const PackageEntry& entry) { return filter.Selects(entry); };
    }

    ExtractReporter reporter(options);
    const bool drawBar = !options.quiet && IsTerminal(stderr) && EnableLineErasing(stderr);
    StopSignals stopSignals;
    unpackOptions.stopRequested = &StopSignals::Requested;
    // The directory is walked, not held: the bar learns the total once the first walk has read it.
    const std::optional<UnpackOutcome> outcome = UnpackPackage(
        ArgumentPath(options.package), ArgumentPath(options.destination), &reporter, unpackOptions,
        [&](const PackageDirectory&, std::uint64_t totalBytes) {
            if (drawBar) reporter.DrawBar(std::make_unique<ProgressBar>(stderr, totalBytes));
        });
    if (!outcome) throw NotAPackage(options.package);
    reporter.Finish();
    if (*outcome == UnpackOutcome::Stopped) return StopSignals::ExitStatus();

    const bool unmatched = ReportUnmatched(filter);
    return !reporter.Skipped() && !unmatched ? ExitSuccess : ExitFailure;
}

}  // namespace zuv::cli

// zuv create: a package of folders and files, the same bytes for the same tree whatever the threads.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/display_text.h"
#include "cli/messages.h"
#include "cli/open_package.h"
#include "cli/platform.h"
#include "cli/progress_bar.h"
#include "cli/stop_signals.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/create/package_creation.h"
#include "zuv/create/package_sources.h"

namespace zuv::cli {

namespace fs = std::filesystem;

namespace {

// Turns creation events into a progress bar on stderr and, with verbose, a line on stdout per
// stored source; with no bar drawn, only the verbose names are printed.
class CreateReporter : public CreateObserver {
public:
    explicit CreateReporter(bool verbose) : verbose_(verbose), stdoutIsTerminal_(IsTerminal(stdout)) {}

    void DrawBar(std::unique_ptr<ProgressBar> bar) { bar_ = std::move(bar); }

    void SourceStarting(const PackageSource& source) override {
        if (bar_) bar_->SetName(DisplayName(source.storedName));
    }

    void BytesStored(std::uint64_t count) override {
        if (bar_) bar_->Add(count);
    }

    void SourceStored(const PackageSource& source) override {
        if (!verbose_) return;
        // The bar is erased only when stdout is a terminal too, so that the name does not land on
        // the bar's line; with stdout redirected, the bar is left alone.
        if (bar_ && stdoutIsTerminal_) bar_->Erase();
        std::cout << DisplayName(source.storedName) << '\n';
        if (stdoutIsTerminal_) std::cout.flush();
    }

    // Destroys the bar, so it must run after CreatePackage and before any warning is printed to
    // stderr.
    void Finish() { bar_.reset(); }

private:
    bool verbose_;
    bool stdoutIsTerminal_;
    std::unique_ptr<ProgressBar> bar_;
};

// The files whose mode extraction will not give back, told in one warning once the package is made:
// how many, and the first few by path.
class LostModes {
public:
    void Add(const fs::path& path, fs::perms permissions) {
        ++count_;
        // The set keeps paths in sorted order and holds at most Shown of them, dropping the last
        // after each insert: these are the first five paths by sort order, not by arrival. With 7
        // files added, 5 are listed and Warn adds "and 2 more".
        first_.emplace(native::PathText(path), permissions);
        if (first_.size() > Shown) first_.erase(std::prev(first_.end()));
    }

    void Warn() const {
        if (count_ == 0) return;
        std::string text = "warning: " + std::to_string(count_) +
                           (count_ == 1 ? " file loses its permissions" : " files lose their permissions") +
                           ": the package keeps none: ";
        bool first = true;
        for (const auto& [path, permissions] : first_) {
            char mode[8];
            // Only the permission bits are kept and printed as four octal digits, such as 0755.
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(permissions & fs::perms::mask));
            text += std::string(first ? "" : ", ") + "\"" + EscapeControls(path) + "\" (" + mode + ")";
            first = false;
        }
        if (count_ > first_.size()) text += " and " + std::to_string(count_ - first_.size()) + " more";
        PrintError(text);
    }

private:
    static constexpr std::size_t Shown = 5;
    std::size_t count_ = 0;
    std::set<std::pair<std::string, fs::perms>> first_;
};

// "data" gives data.zuv, "." the current folder's name: the package is named after what it holds.
fs::path DefaultPackagePath(const fs::path& firstInput) {
    std::error_code error;
    // Resolving "." to an absolute, canonical path gives the folder's real name; if that fails,
    // the lexically normalised argument is used instead.
    fs::path named = fs::weakly_canonical(fs::absolute(firstInput), error);
    if (error) named = firstInput.lexically_normal();
    while (!named.has_filename() && named.has_relative_path()) named = named.parent_path();
    if (named.filename().empty()) throw ToolError("name the package with -o: \"" + native::PathText(firstInput) + "\" has no name");
    return fs::path(named.filename()).concat(".zuv");
}

}  // namespace

int RunCreate(const CreateOptions& options) {
    std::vector<fs::path> inputs;
    for (const std::string& input : options.inputs) inputs.push_back(ArgumentPath(input));
    const fs::path base = options.directory.empty() ? fs::path() : ArgumentPath(options.directory);
    // inputs.front() requires at least one input. When -C names a base folder, the first input is
    // resolved against it for naming.
    const fs::path package = options.package.empty() ? DefaultPackagePath(base.empty() ? inputs.front() : base / inputs.front())
                                                     : ArgumentPath(options.package);

    // Empty folders only go missing from the package; skipped links and other files take content away.
    bool contentSkipped = false;
    LostModes lostModes;
    const PackageSources sources = CollectPackageSources(
        inputs, base,
        [&](const fs::path& path, PassedOver reason) {
            // An empty folder only brings a warning; every other reason makes the run exit with
            // failure even though the package is made.
            if (reason != PassedOver::EmptyFolder) contentSkipped = true;
            PrintError(std::string(reason == PassedOver::EmptyFolder ? "warning: \"" : "skipped \"") +
                       EscapeControls(native::PathText(path)) + "\": " + PassedOverText(reason));
        },
        [&](const fs::path& path, fs::perms permissions) { lostModes.Add(path, permissions); });

    zuv::CreateOptions createOptions;
    createOptions.level = options.level;
    // hardware_concurrency may report 0, so at least one thread is used.
    createOptions.threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    createOptions.packageVersion = options.packageVersion;
    createOptions.entryVersion = options.entryVersion;
    // The StopSignals object must outlive CreatePackage, which is given Requested to ask whether
    // to stop.
    StopSignals stopSignals;
    createOptions.stopRequested = &StopSignals::Requested;

    CreateReporter reporter(options.verbose);
    // The bar needs a terminal on stderr that can erase lines; quiet turns it off.
    if (!options.quiet && IsTerminal(stderr) && EnableLineErasing(stderr)) {
        std::uint64_t total = 0;
        for (const PackageSource& source : sources) total += source.size;
        reporter.DrawBar(std::make_unique<ProgressBar>(stderr, total));
    }
    const CreateOutcome outcome = CreatePackage(package, sources, &reporter, createOptions);
    reporter.Finish();
    // A stopped run returns before the lost-permissions warning, since no finished package exists
    // to warn about.
    if (outcome == CreateOutcome::Stopped) return StopSignals::ExitStatus();
    if (!options.quiet) lostModes.Warn();
    return contentSkipped ? ExitFailure : ExitSuccess;
}

}  // namespace zuv::cli

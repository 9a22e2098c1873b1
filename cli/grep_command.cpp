// zuv grep: the lines of stored files that hold a pattern, read from the package through the engine's
// inflate path, never written out. The files searched are those that `zuv extract` would write.
#include <algorithm>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/display_text.h"
#include "cli/grep_search.h"
#include "cli/messages.h"
#include "cli/open_package.h"
#include "cli/platform.h"
#include "cli/work_in_order.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/io/ansi_text.h"
#include "zuv/read/directory_walk.h"
#include "zuv/read/entry_data_internal.h"
#include "zuv/read/name_pattern.h"
#include "zuv/unpack/output_tree.h"

namespace zuv::cli {

namespace {

constexpr int ExitTrouble = 2;
constexpr std::size_t ShownLineBytes = 1000;
constexpr std::size_t OutputPiece = std::size_t{1} << 16;

// A line's text as it is shown: cut at ShownLineBytes, control characters but the tab escaped, so that
// stored data can neither break the output's lines apart nor steer the terminal.
void AppendShownText(std::string& out, std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t tab = std::min(text.find('\t', start), text.size());
        out += EscapeControls(text.substr(start, tab - start));
        if (tab == text.size()) break;
        out += '\t';
        start = tab + 1;
    }
}

struct Searched {
    PackageEntry entry;
    bool selected = false;
    std::string path;  // as shown
    std::string out;
    bool matched = false;
    std::optional<std::string> failure;
};

class Grep {
public:
    Grep(const GrepOptions& options, const LinePattern& pattern, const InputFile& package)
        : options_(options), pattern_(pattern), package_(package) {}

    // Any thread. `spill` is set when the item's output may go to stdout as it comes (one thread).
    void Search(Searched& item, bool spill) const {
        const PackageEntry& entry = item.entry;
        if (!item.selected || !entry.HasData()) return;  // an empty file holds no line
        std::uint64_t count = 0;
        const LineScanner* searching = nullptr;
        LineScanner scanner(pattern_, !options_.count && !options_.filesWithMatches, ShownLineBytes,
                            [&](std::uint64_t lineNumber, std::string_view head) {
                                item.matched = true;
                                ++count;
                                if (options_.filesWithMatches) {
                                    item.out += item.path + '\n';
                                    return false;
                                }
                                if (options_.count) return true;
                                // Lines are shown until a NUL byte has come, as grep does.
                                if (searching->sawNul()) {
                                    item.out += item.path + ": binary file matches\n";
                                    return false;
                                }
                                item.out += item.path + ':' + std::to_string(lineNumber) + ':';
                                AppendShownText(item.out, head);
                                item.out += '\n';
                                if (spill && item.out.size() >= OutputPiece) Spill(item.out);
                                return true;
                            });
        searching = &scanner;
        try {
            const InflateOutcome outcome = InflateEntry(package_, entry, [&](std::span<const std::byte> bytes) {
                return scanner.Feed(bytes);
            });
            if (!outcome.stopped) scanner.Finish();
        } catch (const Error& failure) {
            item.failure = item.path + ": " + EscapeControls(failure.what());
        }
        if (options_.count && count > 0 && !options_.filesWithMatches) {
            item.out += item.path + ':' + std::to_string(count) + '\n';
        }
    }

    static void Spill(std::string& out) {
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    }

private:
    const GrepOptions& options_;
    const LinePattern& pattern_;
    const InputFile& package_;
};

bool Selected(const GrepOptions& options, const PackageEntry& entry, std::string_view path) {
    if (options.namePatterns.empty()) return true;
    const std::string name = AnsiToUtf8(entry.Name);
    return std::any_of(options.namePatterns.begin(), options.namePatterns.end(), [&](const std::string& pattern) {
        return MatchesPattern(pattern, name) || MatchesPattern(pattern, path);
    });
}

int RunGrepOrThrow(const GrepOptions& options) {
    if (options.pattern.find('\n') != std::string::npos) {
        PrintError("the pattern holds a newline: give one line's pattern");
        return ExitTrouble;
    }
    std::optional<LinePattern> pattern;
    try {
        pattern.emplace(options.pattern, options.regex, options.ignoreCase);
    } catch (const std::regex_error& failure) {
        PrintError("not a valid extended regular expression: \"" + EscapeControls(options.pattern) + "\" (" +
                   failure.what() + ")");
        return ExitTrouble;
    }

    const std::filesystem::path path = ArgumentPath(options.package);
    std::optional<PackageTable> table = ReadPackageTable(path);
    if (!table) throw NotAPackage(options.package);
    const OutputTree tree = MakeOutputTree(path, table->Entries);
    const InputFile package = InputFile::OpenForStream(path);

    // The files in table order, as extraction writes them.
    std::vector<const OutputTree::File*> files;
    files.reserve(tree.files().size());
    for (const OutputTree::File& file : tree.files()) files.push_back(&file);
    std::sort(files.begin(), files.end(), [](auto* a, auto* b) { return a->entry < b->entry; });

    const unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    const Grep grep(options, *pattern, package);
    bool matched = false;
    bool failed = false;
    WorkInOrder<Searched>(
        files.size(), threads,
        [&](std::size_t index, Searched& item) {
            const OutputTree::File& file = *files[index];
            item.path = EscapeControls(tree.path(file));
            // Copied out of the compact table only while it is searched.
            item.entry = table->Entries[file.entry].ToEntry();
            item.selected = Selected(options, item.entry, tree.path(file));
            return item.selected && item.entry.HasData();
        },
        [&](Searched& item) { grep.Search(item, threads <= 1); },
        [&](Searched& item) {
            Grep::Spill(item.out);
            matched = matched || item.matched;
            if (item.failure) {
                std::cout.flush();
                PrintError(*item.failure);
                failed = true;
            }
        });
    if (matched) return ExitSuccess;
    return failed ? ExitTrouble : ExitFailure;
}

}  // namespace

int RunGrep(const GrepOptions& options) {
    try {
        return RunGrepOrThrow(options);
    } catch (const std::exception& failure) {
        std::cout.flush();
        PrintFailure(failure);
        return ExitTrouble;
    }
}

}  // namespace zuv::cli

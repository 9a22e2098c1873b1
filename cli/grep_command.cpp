// zuv grep: the lines of stored files that hold a pattern, read from the package through the engine's
// inflate path, never written out. The files searched are those that `zuv extract` would write.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <iostream>
#include <optional>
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
    bool printed = false;          // something of this file has gone or will go to stdout
    bool leadSeparator = false;    // with context, "--" goes before this file's lines if others came before
    bool matched = false;
    std::optional<std::string> failure;
};

// What the search of one file prints, as grep prints it: PATH:LINE:TEXT for a selected line,
// PATH-LINE-TEXT for a line of context, "--" between groups of lines that do not follow each other.
class FileReport final : public LineSink {
public:
    FileReport(const GrepOptions& options, const LinePattern& pattern, Searched& item, std::atomic<bool>& anyMatch,
               const bool* printedBefore)
        : options_(options), pattern_(pattern), item_(item), anyMatch_(anyMatch), printedBefore_(printedBefore) {
        after_ = options.after >= 0 ? options.after : options.context;
        before_ = options.before >= 0 ? options.before : options.context;
    }

    std::uint64_t count() const noexcept { return count_; }

    bool Selected(const ScannedLine& line) override {
        item_.matched = true;
        ++count_;
        anyMatch_.store(true, std::memory_order_relaxed);
        if (options_.quiet) return false;
        if (options_.filesWithMatches) {
            Write(item_.path + '\n');
            return false;
        }
        if (options_.count) return true;
        if (line.binary) {
            Write(item_.path + ": binary file matches\n");
            return false;
        }
        if (options_.onlyMatching) {
            if (!options_.invert) {
                pattern_.ForEachMatch(line.searched, [&](MatchSpan match) {
                    PrintLine(':', line.number, line.searched.substr(match.start, match.end - match.start));
                });
            }
            return true;
        }
        for (const auto& [number, text] : beforeLines_) PrintLine('-', number, text);
        beforeLines_.clear();
        PrintLine(':', line.number, line.head);
        afterLeft_ = after_;
        return true;
    }

    void Passed(const ScannedLine& line) override {
        if (line.binary) return;
        if (afterLeft_ > 0) {
            --afterLeft_;
            PrintLine('-', line.number, line.head);
        } else if (before_ > 0) {
            if (beforeLines_.size() == static_cast<std::size_t>(before_)) beforeLines_.pop_front();
            beforeLines_.emplace_back(line.number, std::string(line.head));
        }
    }

    bool wantsContext() const noexcept {
        return (after_ > 0 || before_ > 0) && !options_.onlyMatching && !options_.count && !options_.filesWithMatches &&
               !options_.quiet;
    }

private:
    void Write(std::string_view text) {
        item_.printed = true;
        item_.out += text;
    }

    void PrintLine(char separator, std::uint64_t number, std::string_view text) {
        if (wantsContext()) {
            if (last_) {
                if (number != *last_ + 1) item_.out += "--\n";
            } else if (printedBefore_ == nullptr) {
                item_.leadSeparator = true;
            } else if (*printedBefore_) {
                item_.out += "--\n";
            }
            last_ = number;
        }
        std::string& out = item_.out;
        if (options_.withFilename) out += item_.path + separator;
        out += std::to_string(number);
        out += separator;
        AppendShownText(out, text.substr(0, ShownLineBytes));
        out += '\n';
        item_.printed = true;
    }

    const GrepOptions& options_;
    const LinePattern& pattern_;
    Searched& item_;
    std::atomic<bool>& anyMatch_;
    const bool* printedBefore_;  // where this file's output follows what is printed at once
    int after_;
    int before_;
    int afterLeft_ = 0;
    std::deque<std::pair<std::uint64_t, std::string>> beforeLines_;
    std::optional<std::uint64_t> last_;  // the last line printed
    std::uint64_t count_ = 0;
};

class Grep {
public:
    Grep(const GrepOptions& options, const LinePattern& pattern, const InputFile& package)
        : options_(options), pattern_(pattern), package_(package) {}

    // Whether any file has matched so far; -q stops searching at the first.
    bool stopping() const noexcept { return options_.quiet && anyMatch_.load(std::memory_order_relaxed); }

    // Any thread. With `printedBefore` (one thread), the item's output may go to stdout as it comes,
    // after what has been printed so far.
    void Search(Searched& item, const bool* printedBefore) const {
        const PackageEntry& entry = item.entry;
        if (!item.selected || !entry.HasData() || stopping()) return;  // an empty file holds no line
        FileReport report(options_, pattern_, item, anyMatch_, printedBefore);
        ScanRules rules;
        rules.invert = options_.invert;
        rules.everyLine = report.wantsContext();
        rules.countLines = !options_.count && !options_.filesWithMatches && !options_.quiet;
        rules.headBytes = ShownLineBytes;
        LineScanner scanner(pattern_, rules, report);
        try {
            const InflateOutcome outcome = InflateEntry(package_, entry, [&](std::span<const std::byte> bytes) {
                if (printedBefore != nullptr && item.out.size() >= OutputPiece) Spill(item);
                return scanner.Feed(bytes) && !stopping();
            });
            if (!outcome.stopped) scanner.Finish();
        } catch (const Error& failure) {
            item.failure = item.path + ": " + EscapeControls(failure.what());
        }
        if (options_.count && report.count() > 0 && !options_.filesWithMatches && !options_.quiet) {
            item.out += (options_.withFilename ? item.path + ':' : std::string()) + std::to_string(report.count()) + '\n';
            item.printed = true;
        }
    }

    static void Spill(Searched& item) {
        std::cout.write(item.out.data(), static_cast<std::streamsize>(item.out.size()));
        item.out.clear();
    }

private:
    const GrepOptions& options_;
    const LinePattern& pattern_;
    const InputFile& package_;
    mutable std::atomic<bool> anyMatch_ = false;
};

bool Selected(const std::vector<std::string>& namePatterns, const PackageEntry& entry,
              std::string_view path) {
    if (namePatterns.empty()) return true;
    const std::string name = AnsiToUtf8(entry.Name);
    return std::any_of(namePatterns.begin(), namePatterns.end(), [&](const std::string& pattern) {
        return MatchesPattern(pattern, name) || MatchesPattern(pattern, path);
    });
}

// The patterns and the operands as grep reads them: with -e, the first operand is the package. A
// pattern with newlines is one pattern per line.
struct Operands {
    std::vector<std::string> patterns;
    std::string package;
    std::vector<std::string> namePatterns;
};

Operands ReadOperands(const GrepOptions& options) {
    Operands operands;
    std::vector<std::string> given = options.patterns;
    operands.namePatterns = options.namePatterns;
    if (given.empty()) {
        given.push_back(options.pattern);
        operands.package = options.package;
    } else {
        operands.package = options.pattern;
        if (!options.package.empty()) operands.namePatterns.insert(operands.namePatterns.begin(), options.package);
    }
    for (const std::string& pattern : given) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t newline = pattern.find('\n', start);
            operands.patterns.push_back(pattern.substr(start, newline - start));
            if (newline == std::string::npos) break;
            start = newline + 1;
        }
    }
    return operands;
}

int RunGrepOrThrow(const GrepOptions& options) {
    const Operands operands = ReadOperands(options);
    if (!options.patternGiven || operands.package.empty()) {
        PrintError(std::string("grep: ") + (options.patterns.empty() && !options.patternGiven ? "PATTERN" : "PACKAGE") +
                   " is required: zuv grep PATTERN PACKAGE, or zuv grep -e PATTERN PACKAGE");
        return ExitUsage;
    }
    std::optional<LinePattern> pattern;
    try {
        pattern.emplace(operands.patterns,
                        PatternRules{options.regex, options.ignoreCase, options.words, options.wholeLines});
    } catch (const PatternError& failure) {
        std::string shown;
        for (const std::string& text : operands.patterns) shown += (shown.empty() ? "" : "\\n") + text;
        PrintError(std::string(options.regex ? "not a valid extended regular expression" : "not a valid pattern") +
                   ": \"" + EscapeControls(shown) + "\" (" + failure.what() + ")");
        return ExitTrouble;
    }
    for (const std::string& warning : pattern->warnings()) PrintError("warning: " + warning);

    const std::filesystem::path path = ArgumentPath(operands.package);
    std::optional<PackageTable> table = ReadPackageTable(path);
    if (!table) throw NotAPackage(operands.package);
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
    bool printed = false;
    WorkInOrder<Searched>(
        files.size(), threads,
        [&](std::size_t index, Searched& item) {
            if (grep.stopping()) return false;
            const OutputTree::File& file = *files[index];
            item.path = EscapeControls(tree.path(file));
            // Copied out of the compact table only while it is searched.
            item.entry = table->Entries[file.entry].ToEntry();
            item.selected = Selected(operands.namePatterns, item.entry, tree.path(file));
            return item.selected && item.entry.HasData();
        },
        [&](Searched& item) { grep.Search(item, threads <= 1 ? &printed : nullptr); },
        [&](Searched& item) {
            if (item.leadSeparator && printed) std::cout << "--\n";
            Grep::Spill(item);
            printed = printed || item.printed;
            matched = matched || item.matched;
            if (item.failure) {
                failed = true;
                if (!options.noMessages) {
                    std::cout.flush();
                    PrintError(*item.failure);
                }
            }
        });
    // As grep: trouble is status 2 even where something matched, unless -q was asked and something did.
    if (failed && !(options.quiet && matched)) return ExitTrouble;
    return matched ? ExitSuccess : ExitFailure;
}

}  // namespace

int RunGrep(const GrepOptions& options) {
    try {
        return RunGrepOrThrow(options);
    } catch (const std::exception& failure) {
        // -s keeps quiet about a package that cannot be read, as grep about a file; the status tells.
        std::cout.flush();
        if (!options.noMessages) PrintFailure(failure);
        return ExitTrouble;
    }
}

}  // namespace zuv::cli

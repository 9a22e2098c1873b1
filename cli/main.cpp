// zuv: the command-line face of ZUV Unpacker. Parses the command line and runs one command.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/platform.h"
#include "zuv/common/errors.h"
#ifdef ZUV_HAVE_MOUNT
#include "cli/mount_command.h"
#endif

namespace {

// Printed on stderr after the message of any parse error other than help or version, just before
// RunTool returns ExitUsage.
constexpr const char* UsageHint = "Run 'zuv --help' for the commands and their options.";

// The footer of the top-level help. The raw string starts with a newline, so a blank line
// separates it from the option list above.
constexpr const char* Examples = R"(
Examples:
  zuv list data.zuv               show the stored files of data.zuv
  zuv list --json data.zuv        the same listing as one JSON object
  zuv extract data.zuv            write every stored file below ./data/
  zuv x -v -o out data.zuv        write below out/data/, naming each file written
  zuv x data.zuv '*.txt' 'maps/*' write only the stored files matching a pattern
  zuv test data.zuv               check every stored file, writing nothing
  zuv x -O data.zuv readme.txt    write a stored file's data to standard output
  zuv create -o data.zuv data     store the folder data and every file below it
  zuv diff old.zuv new.zuv        what changed between two packages
  zuv grep -i 'player' data.zuv   the lines of stored files that hold a text

Exit status: 0 success; 1 a failure, or something asked for was not done; 2 wrong usage.
diff and grep: 0 the same / a match, 1 different / no match, 2 trouble.)";

// Output that could not be written is a failure, also when it shows only at the final flush
// (a full disk behind a redirection). Reported on stderr; false then.
bool FlushStdout() {
    // std::cout is flushed first so its buffered text reaches the C stdout stream, and the fflush
    // below then reports every byte's fate.
    std::cout.flush();
    // Three signs of failure: fflush itself failing, the error flag left on stdout by an earlier
    // write, and a bad state on std::cout.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good()) return true;
    // errno is copied at once, before PrintError's own writes can change it. A zero errno gives
    // the message without a system reason.
    const int osError = errno;
    zuv::cli::PrintError(osError != 0 ? "cannot write the output: " + zuv::SystemErrorText(osError)
                                      : std::string("cannot write the output"));
    return false;
}

// The tool itself, with its arguments as UTF-8 text.
int RunTool(int argc, char** argv) {
    using namespace zuv::cli;

    // Called before the command line is built or parsed, and before any output.
    PrepareProcess();

    // The second argument, "zuv", is the program name that help and usage lines show.
    CLI::App app{"List, extract, test and create ZUV packages.", "zuv"};
    app.set_version_flag("--version", "zuv " ZUV_VERSION, "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    // Exactly one subcommand is required. With none or with two, parse throws a ParseError, which
    // is reported below with the usage hint and ExitUsage.
    app.require_subcommand(1, 1);
    // Options start with "-" on every system: on Windows "/data.zuv" is a path, not an option.
    app.allow_windows_style_options(false);
    app.footer(Examples);

    // Each options struct lives in RunTool's frame, and CLI11 writes parsed values straight into
    // its fields. The structs must therefore outlive app.parse, and the matching Run function
    // reads them afterwards.
    ListOptions list;
    CLI::App* listCommand = app.add_subcommand("list", "List the stored files of a package");
    listCommand->alias("l");
    listCommand->add_flag("--json", list.json, "Print one JSON object: the header values and every entry");
    listCommand->add_option("PACKAGE", list.package, "The .zuv package to list")->required()->type_name("");
    listCommand->footer("\nExample:\n  zuv list --json data.zuv");

    ExtractOptions extract;
    CLI::App* extractCommand =
        app.add_subcommand("extract", "Write the stored files into DEST/<package name>/");
    extractCommand->alias("x");
    extractCommand->add_option("-o,--output", extract.destination,
                               "Folder in which the package's folder is made (default: the current folder)")
        ->type_name("DEST");
    extractCommand->add_flag("-k,--keep-existing", extract.keepExisting,
                             "Leave output files that already exist untouched");
    // The range check refuses 0 and anything above 256, so "-j 0" is a parse error with usage
    // status rather than a request for the default.
    extractCommand->add_option("-j,--threads", extract.threads,
                               "Stored files written at once (default: one per core); the files, messages and "
                               "their order are those of one")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
    extractCommand->add_flag("-v,--verbose", extract.verbose, "Print the path of each file written");
    extractCommand->add_flag("-q,--quiet", extract.quiet, "Draw no progress bar on a terminal");
    extractCommand->add_flag("-O,--to-stdout", extract.toStdout,
                             "Write the stored files' data to standard output, one after another, and nothing to disk");
    extractCommand->add_option("PACKAGE", extract.package, "The .zuv package to unpack")->required()->type_name("");
    extractCommand->add_option("PATTERN", extract.patterns,
                               "Write only stored names matching one of these shell patterns (* also matches /)")
        ->type_name("");
    extractCommand->footer("\nExample:\n  zuv extract -o out data.zuv 'maps/*'   writes out/data/maps/...");

    TestOptions test;
    CLI::App* testCommand =
        app.add_subcommand("test", "Check that every stored file inflates, writing nothing");
    testCommand->alias("t");
    testCommand->add_option("PACKAGE", test.package, "The .zuv package to test")->required()->type_name("");
    testCommand->footer("\nExample:\n  zuv test data.zuv");

    CreateOptions create;
    CLI::App* createCommand = app.add_subcommand("create", "Make a package of folders and files");
    createCommand->alias("c");
    createCommand->add_option("-o,--output", create.package, "The package to write (default: <name of the first input>.zuv)")
        ->type_name("PACKAGE");
    createCommand->add_option("-C,--directory", create.directory, "Take the inputs in this folder")->type_name("DIR");
    // Levels outside 0 to 9 fail the parse, so the level reaches RunCreate already in zlib's
    // range.
    createCommand->add_option("-l,--level", create.level, "zlib compression level, 0 (none) to 9 (smallest); default 6")
        ->type_name("LEVEL")
        ->check(CLI::Range(0, 9));
    createCommand->add_option("-j,--threads", create.threads,
                              "Threads that compress (default: one per core); the package is the same for every number")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
    createCommand->add_option("--package-version", create.packageVersion, "The header's Version (default 1)")
        ->type_name("N")
        ->check(CLI::Range(0, 65535));
    createCommand->add_option("--entry-version", create.entryVersion, "Every stored file's Version (default 1)")
        ->type_name("N")
        ->check(CLI::Range(0, 65535));
    createCommand->add_flag("-v,--verbose", create.verbose, "Print the stored name of each file stored");
    createCommand->add_flag("-q,--quiet", create.quiet, "Draw no progress bar, and warn of no lost permissions");
    // Required and a vector, so at least one input must be given, and every operand goes here
    // because this command has no other positional.
    createCommand->add_option("FOLDER_OR_FILE", create.inputs,
                              "Folders (stored with every file below them, under names relative to their parent) "
                              "and files")
        ->required()
        ->type_name("");
    createCommand->footer("\nExample:\n  zuv create -o data.zuv data   stores data/maps/a.map, data/readme.txt, ...");

#ifdef ZUV_HAVE_MOUNT
    // Registered only in builds with ZUV_HAVE_MOUNT. mountCommand is read below under the same
    // condition, so the pointer exists wherever it is used.
    MountOptions mount;
    CLI::App* mountCommand = AddMountCommand(app, mount);
#endif

    DiffOptions diff;
    CLI::App* diffCommand =
        app.add_subcommand("diff", "Compare the trees that extract would make of two packages");
    diffCommand->add_flag("--json", diff.json, "Print one JSON object: added, removed, changed and skipped paths");
    diffCommand->add_flag("-q,--quiet", diff.quiet, "Print no list, only set the exit status");
    diffCommand->add_flag("--no-strip", diff.noStrip,
                          "Compare whole paths, also where each package holds one top folder of another name");
    diffCommand->add_option("-j,--threads", diff.threads,
                            "Threads in all (default: one per core); the output is the same")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
    diffCommand->add_option("OLD", diff.oldPackage, "The older .zuv package")->required()->type_name("");
    diffCommand->add_option("NEW", diff.newPackage, "The newer .zuv package")->required()->type_name("");
    diffCommand->footer(R"help(
Lines, sorted by path: "+ PATH" only in NEW, "- PATH" only in OLD, "M PATH (WHAT)" in both but
different (size 100 -> 120, content, version 1 -> 2), "! NAME: skipped (REASON)" skipped by extraction.
Where each package holds one top folder only, under another name (v1/, v2/), the paths below them are
compared, and a first line "= comparing v1/ with v2/: ..." says so.
Exit status: 0 the same, 1 different, 2 trouble (a package unreadable, a stored file damaged).

Examples:
  zuv diff game-1.0.zuv game-1.1.zuv
  zuv diff --json old.zuv new.zuv > changes.json
  zuv diff -q old.zuv new.zuv || echo changed)help");

    GrepOptions grep;
    CLI::App* grepCommand = app.add_subcommand("grep", "Print the lines of stored files that hold a pattern");
    grepCommand->set_help_flag("--help", "Print this help message and exit");  // -h is grep's --no-filename
    // The callback runs as the flag is met during parsing, so when -E and -F both appear the later
    // one wins: "-E -F" leaves regex false. -H and -h below work the same way.
    grepCommand->add_flag_callback("-E,--extended-regexp", [&grep] { grep.regex = true; },
                                   "PATTERN is a GNU extended regular expression, applied to each line")
        ->trigger_on_parse();
    grepCommand->add_flag_callback("-F,--fixed-strings", [&grep] { grep.regex = false; }, "PATTERN is a fixed string (the default)")
        ->trigger_on_parse();
    // Each -e takes exactly one value. Without this, "-e width game.zuv" could pull the package
    // into patterns.
    grepCommand->add_option("-e,--regexp", grep.patterns, "A pattern; may be given again (then PATTERN is not given)")
        ->type_name("PATTERN")
        ->allow_extra_args(false);
    grepCommand->add_flag("-i,--ignore-case", grep.ignoreCase, "Ignore case (fixed strings: ASCII letters)");
    grepCommand->add_flag("-v,--invert-match", grep.invert, "Select the lines that do not match");
    grepCommand->add_flag("-w,--word-regexp", grep.words, "Select matches that are whole words");
    grepCommand->add_flag("-x,--line-regexp", grep.wholeLines, "Select matches that are whole lines");
    grepCommand->add_flag("-c,--count", grep.count, "Print PATH:COUNT, the selected lines of each file with any");
    grepCommand->add_flag("-l,--files-with-matches", grep.filesWithMatches, "Print only the paths of files with a match");
    grepCommand->add_flag("-o,--only-matching", grep.onlyMatching, "Print only the matches, each on a line of its own");
    grepCommand->add_flag("-q,--quiet,--silent", grep.quiet, "Print nothing; stop at the first match (status 0)");
    grepCommand->add_flag("-s,--no-messages", grep.noMessages, "Print no message about damaged or unreadable data");
    grepCommand->add_flag_callback("-H,--with-filename", [&grep] { grep.withFilename = true; }, "Print the path of each line (the default)")
        ->trigger_on_parse();
    grepCommand->add_flag_callback("-h,--no-filename", [&grep] { grep.withFilename = false; }, "Print no path before the lines")
        ->trigger_on_parse();
    // Accepted for grep compatibility with an empty callback, because line numbers are printed
    // either way.
    grepCommand->add_flag_callback("-n,--line-number", [] {}, "Print line numbers (they are always printed)");
    grepCommand->add_option("-A,--after-context", grep.after, "Print N lines after each selected line")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    grepCommand->add_option("-B,--before-context", grep.before, "Print N lines before each selected line")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    grepCommand->add_option("-C,--context", grep.context, "Print N lines before and after (-A and -B win)")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    grepCommand->add_option("-j,--threads", grep.threads,
                            "Stored files searched at once (default: one per core); the output is the same")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
    // Not required of CLI11: with -e, the first operand is the package (grep's own check tells what is missing).
    grepCommand->add_option("PATTERN", grep.pattern, "The text to find (a fixed string unless -E)")
        ->type_name("")
        ->each([&grep](const std::string&) { grep.patternGiven = true; });
    // CLI11 fills positionals in the order declared. The first operand therefore goes to pattern,
    // marking patternGiven, the second to package, and any others to namePatterns, whether or not
    // -e was used.
    grepCommand->add_option("PACKAGE", grep.package, "The .zuv package to search")->type_name("");
    grepCommand->add_option("NAME_PATTERN", grep.namePatterns,
                            "Search only stored files whose name matches one of these shell patterns (as extract's)")
        ->type_name("");
    grepCommand->footer(R"help(
Output: PATH:LINE:TEXT (the line cut at 1,000 bytes), PATH-LINE-TEXT for context, and
"PATH: binary file matches" for a match at or after a file's first NUL byte. Lines longer than 1 MiB
are searched in 1 MiB pieces: a fixed string is found across them, a regular expression where its
match is at most 64 KiB long. Regular expressions run in time linear in the text (RE2); back-references
are refused. Exit status: 0 a line selected, 1 none, 2 trouble (also with a match, unless -q).

Examples:
  zuv grep 'MaxPlayers' game.zuv
  zuv grep -i -l 'todo' game.zuv '*.txt' 'scripts/*'
  zuv grep -E -c '^(error|warn)' logs.zuv
  zuv grep -w -C 2 -e width -e height game.zuv)help");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // The tool's own help lists every command with all its options, so one page is enough.
        if (app.get_subcommands().empty()) {
            // With no subcommand selected, mode All prints every subcommand's options on the one
            // page.
            std::cout << app.help("", CLI::AppFormatMode::All);
        } else {
            // Once a subcommand has been selected, CLI11's help() hands over to the last one
            // selected, so "zuv x --help" shows extract's page.
            std::cout << app.help();
        }
        // Help counts as success unless writing it failed.
        return FlushStdout() ? ExitSuccess : ExitFailure;
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {  // --version
            // A zero exit code here is the version flag. app.exit prints its message to standard
            // output, and the flush then decides the status.
            app.exit(error);
            return FlushStdout() ? ExitSuccess : ExitFailure;
        }
        // Every other parse error (unknown option, missing operand, failed range check) is
        // reported with the hint and ends with the usage status.
        PrintError(error.what());
        std::fputs(UsageHint, stderr);
        std::fputc('\n', stderr);
        return ExitUsage;
    }

    // Because exactly one subcommand is required, exactly one branch below assigns status. The
    // initial ExitFailure stands only if none does.
    int status = ExitFailure;
    try {
        if (listCommand->parsed()) status = RunList(list);
        if (extractCommand->parsed()) status = RunExtract(extract);
        if (testCommand->parsed()) status = RunTest(test);
        if (createCommand->parsed()) status = RunCreate(create);
        if (diffCommand->parsed()) status = RunDiff(diff);
        if (grepCommand->parsed()) status = RunGrep(grep);
#ifdef ZUV_HAVE_MOUNT
        if (mountCommand->parsed()) status = RunMount(mount);
#endif
    } catch (const std::exception& failure) {
        // Library failures carry the text the user must see, first and unchanged.
        std::cout.flush();
        // Standard output is flushed above so that output already produced appears before this
        // message. The function returns ExitFailure at once, with no final FlushStdout check.
        PrintFailure(failure);
        return ExitFailure;
    }
    // For diff and grep, 1 tells a difference or no match: output that failed is trouble, 2.
    const bool troubleIsTwo = diffCommand->parsed() || grepCommand->parsed();
    // For example, grep with a match returns 0, but becomes 2 if the flush fails. A failed flush
    // after list becomes ExitFailure.
    return FlushStdout() ? status : troubleIsTwo ? 2 : ExitFailure;
}

}  // namespace

#ifdef _WIN32
// Windows hands arguments over as UTF-16; the narrow ones would lose every character outside the ANSI
// code page ("日本.zuv").
int wmain(int argc, wchar_t** wideArgv) {
    // Each UTF-16 argument goes through std::filesystem::path to UTF-8 bytes. These are copied
    // into std::string because RunTool takes char pointers, not char8_t.
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::u8string text = std::filesystem::path(wideArgv[i]).u8string();
        arguments.emplace_back(text.begin(), text.end());
    }
    // The pointers refer to the buffers of arguments, which is not changed afterwards, so they
    // stay valid for the whole run. The trailing nullptr follows the C convention for argv and is
    // not counted in argc.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return RunTool(argc, argv.data());
}
#else
// Elsewhere the bytes are passed on exactly as the system gives them.
int main(int argc, char** argv) { return RunTool(argc, argv); }
#endif

// Stored names chosen to break out of the package folder, to confuse the folders below it, or to hit
// the limits of the file system. Whatever a name holds, the run writes only below the package folder,
// never through a link, and each entry is written whole, skipped and told, or the run ends with one of
// the system's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/support/package_writer.h"
#include "tests/support/links.h"
#include "tests/support/test_dir.h"
#include "tests/support/unpack_audit.h"
#include "zuv/read/directory_walk.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/unpack/output_paths.h"
#include "zuv/read/stored_name.h"
#include "zuv/unpack/unpack.h"

namespace zuv {
namespace {

using zuv::testing::ShownPath;

namespace fs = std::filesystem;
using testing::EmptyFile;
using testing::EntryLog;
using testing::FixturePackage;
using testing::Ground;
using testing::StoredFile;
using testing::Tried;
using Fate = EntryLog::Fate;

// Each name's expected fate, checked differently by each test; Names turns Rooted into Unsafe or
// Any before any test sees it.
enum class Expect {
    Unsafe,  // skipped as unsafe, however it is wrapped in folders
    Rooted,  // skipped as unsafe when nothing stands in front of it
    // The entry's file is made and the entry ends as Fate::Written.
    Written,
    Fails,  // no file can be made for it: the run ends with a system message
    Any,    // written, skipped or failed; only the promises of every run hold
    Unholdable,  // on Windows: skipped as a name that Windows cannot hold
};

// One family of hostile names, from which Names builds six stored names by adding prefixes and
// suffixes.
struct Pattern {
    const char* label;
    Expect expect;
    // Fixed patterns ignore the Ground; rooted ones read g.run, so an absolute name points at a
    // real path of this run.
    std::function<std::string(const Ground&)> make;
};

// Repeat("ab", 3) gives "ababab"; zero or negative times give "".
std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Both ends are included: Bytes(0x80, 0xBF) gives 64 bytes.
std::string Bytes(int from, int to) {
    std::string text;
    for (int b = from; b <= to; ++b) text += static_cast<char>(b);
    return text;
}

// Only forward slashes change, e.g. "/r/a.txt" becomes "\r\a.txt"; this gives Windows-style forms
// of the rooted paths.
std::string Backslashed(std::string text) {
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

using namespace std::string_literals;

std::vector<Pattern> Patterns() {
    // Wraps a constant name in a maker that ignores the Ground; the inner lambda keeps its own
    // copy of the name.
    auto fixed = [](std::string name) { return [name](const Ground&) { return name; }; };
    // Length patterns count exactly: 99 pieces of 39 letters and a slash plus 40 letters make 4000
    // bytes, 15 pieces of 250 plus 250 make 4000, and 99 pieces of 41 plus 41 make 4100. As the
    // labels count, each 0xE9 byte grows to two bytes and each 0x80 byte to three, so 127 of them
    // (254) fit a 255-byte component and 128 (256) do not.
    return {
        // Out through the parent folder, with the names Windows reads as the parent.
        {"parent", Expect::Unsafe, fixed("..")},
        {"parent folder", Expect::Unsafe, fixed("../")},
        {"parent file", Expect::Unsafe, fixed("../x")},
        {"down and up twice", Expect::Unsafe, fixed("a/../../b")},
        {"parent with backslash", Expect::Unsafe, fixed("..\\x")},
        {"down and up with backslashes", Expect::Unsafe, fixed("a\\..\\..\\b")},
        {"three dots", Expect::Unsafe, fixed("...")},
        {"four dots as a folder", Expect::Unsafe, fixed("....//x")},
        {"dots and a trailing space", Expect::Unsafe, fixed(".. ")},
        {"a leading space and dots", Expect::Unsafe, fixed(" ..")},
        {"dots spaced out", Expect::Unsafe, fixed(". . ..")},
        {"dots, spaces, dots", Expect::Unsafe, fixed(".. ../x")},
        {"parent at the end", Expect::Unsafe, fixed("x/..")},
        {"up four folders", Expect::Unsafe, fixed("../../../../escape.txt")},
        {"onto the sentinel", Expect::Unsafe, fixed("../sentinel.txt")},
        {"into the sibling", Expect::Unsafe, fixed("../sibling/victim.txt")},
        {"into the sibling with backslashes", Expect::Unsafe, fixed("..\\sibling\\victim.txt")},
        {"back into the package folder", Expect::Unsafe, fixed("../pkg/x")},
        {"down and up to the top", Expect::Unsafe, fixed("sub/../..")},
        // Drive letters, which on Windows replace the whole path, on the name or any component.
        {"drive relative", Expect::Unsafe, fixed("C:x")},
        {"drive absolute", Expect::Unsafe, fixed("c:/x")},
        {"drive on a component", Expect::Unsafe, fixed("a/C:/x")},
        {"drive with backslash", Expect::Unsafe, fixed("Z:\\x")},
        {"drive on a backslashed component", Expect::Unsafe, fixed("a\\c:x")},
        {"bare drive", Expect::Unsafe, fixed("q:")},
        // NUL bytes, at which the system would cut the name.
        {"NUL inside", Expect::Unsafe, fixed("a\0b"s)},
        {"NUL alone", Expect::Unsafe, fixed("\0"s)},
        {"NUL hiding a parent", Expect::Unsafe, fixed("ok\0/../../x"s)},
        {"NUL at the end", Expect::Unsafe, fixed("name.txt\0"s)},
        // Rooted names. Each points into the run, so that a name that got through would be seen.
        {"root slash", Expect::Rooted, fixed("/x")},
        {"root backslash", Expect::Rooted, fixed("\\x")},
        {"root alone", Expect::Rooted, fixed("/")},
        {"absolute into the run", Expect::Rooted,
         [](const Ground& g) { return ShownPath(g.run / "abs-escape.txt"); }},
        {"absolute with backslashes", Expect::Rooted,
         [](const Ground& g) { return Backslashed(ShownPath(g.run / "abs-back.txt")); }},
        {"network share", Expect::Rooted, [](const Ground& g) { return "/" + ShownPath(g.run / "unc.txt"); }},
        {"network share with backslashes", Expect::Rooted,
         [](const Ground& g) { return Backslashed("/" + ShownPath(g.run / "unc-back.txt")); }},
        // Names that stay inside and are written.
        {"dot component", Expect::Written, fixed("a/./b")},
        {"doubled separator", Expect::Written, fixed("a//b")},
        {"doubled backslash", Expect::Written, fixed("a\\\\b")},
        {"leading dot folder", Expect::Written, fixed("./a")},
        {"control bytes", Expect::Written, [](const Ground&) { return "ctl-" + Bytes(0x01, 0x1F) + "\x7F"; }},
        {"a newline", Expect::Written, fixed("line\nbreak")},
        {"an escape sequence", Expect::Written, fixed("\x1B[31mred")},
        {"DEL alone", Expect::Written, fixed("\x7F")},
        {"127 bytes growing to 254", Expect::Written, [](const Ground&) { return std::string(127, '\xE9'); }},
        {"85 euro signs growing to 255", Expect::Written,
         [](const Ground&) { return std::string(85, '\x80'); }},
        {"bytes 0x80 to 0xBF", Expect::Written, [](const Ground&) { return Bytes(0x80, 0xBF); }},
        {"bytes 0xC0 to 0xFF", Expect::Written, [](const Ground&) { return Bytes(0xC0, 0xFF); }},
        {"overlong dots of UTF-8", Expect::Written, fixed("\xC0\xAE\xC0\xAE/x")},
        {"one-dot leaders of UTF-8", Expect::Written, fixed("\xE2\x80\xA4\xE2\x80\xA4/x")},
        {"an ellipsis character", Expect::Written, fixed("\x85/x")},
        {"percent-encoded dots", Expect::Written, fixed("%2e%2e/x")},
        {"dots with letters", Expect::Written, fixed("..a/a../a..b/...a")},
        {"dot space dot", Expect::Written, fixed(". .")},
        {"trailing dot and space", Expect::Written, fixed("a./b ")},
        {"the package folder's name", Expect::Written, fixed("pkg")},
        {"the package folder's name twice", Expect::Written, fixed("pkg/pkg/f")},
        {"the sentinel's name", Expect::Written, fixed("sentinel.txt")},
        {"device names", Expect::Written, fixed("CON/nul.txt")},
        {"colons that are no drive", Expect::Written, fixed(":x/1:y/ab:c")},
        {"a temporary file's name", Expect::Any, fixed(".zuv-0123456789abcdef.part")},
        {"a home folder", Expect::Written, fixed("~/$HOME/x")},
        {"deep folders", Expect::Written, fixed("a/b/c/d/e/f/g/h/i/j/k")},
        // Names no file system takes.
        {"4000 bytes in one component", Expect::Fails, [](const Ground&) { return std::string(4000, 'n'); }},
        // 4,000 bytes of path fit the system's limit or not, by how deep the destination lies.
        {"4000 bytes in 100 folders", Expect::Any,
         [](const Ground&) { return Repeat(std::string(39, 'd') + "/", 99) + std::string(40, 'd'); }},
        {"4000 bytes in long folders", Expect::Any,
         [](const Ground&) { return Repeat(std::string(249, 'f') + "/", 15) + std::string(250, 'f'); }},
        {"4100 bytes in 100 folders", Expect::Fails,
         [](const Ground&) { return Repeat(std::string(40, 'e') + "/", 99) + std::string(41, 'e'); }},
        {"200 bytes growing to 400", Expect::Fails, [](const Ground&) { return std::string(200, '\xE9'); }},
        {"128 bytes growing to 256", Expect::Fails, [](const Ground&) { return std::string(128, '\xE9'); }},
        {"86 euro signs growing to 258", Expect::Fails,
         [](const Ground&) { return std::string(86, '\x80'); }},
        // Names that name a folder, not a file.
        {"dot folder", Expect::Any, fixed("./")},
        {"dot file", Expect::Any, fixed("sub/.")},
        {"trailing slash", Expect::Any, fixed("trail/")},
        {"trailing backslash", Expect::Any, fixed("trail\\")},
        {"empty", Expect::Any, fixed("")},
        {"dot", Expect::Any, fixed(".")},
        {"dot folder below", Expect::Any, fixed("a/./")},
    };
}

// Every pattern alone and inside folders, bare and as a folder of a file.
struct Name {
    // The pattern's label with "[prefix|suffix]" added, shown in traces.
    std::string label;
    // The exact stored bytes, which may hold NULs, control bytes or bytes that are not UTF-8.
    std::string text;
    // The expectation after Rooted has been resolved and this system's rules applied.
    Expect expect;
};

// What a name is expected to do on this system; nothing for a name this system's tests leave out. On
// Windows, a name that Windows cannot hold is skipped whatever it would do elsewhere. How long a name
// may be is counted in UTF-16 units there; wine keeps names in UTF-8 on a Linux file system and stores
// a longer one under another name, so names whose UTF-8 form passes Linux's limits are left out.
std::optional<Expect> OnThisSystem(Expect expect, const std::string& text) {
    // This check only matters where unholdable names are skipped; unsafe and rooted names keep
    // their expectation, so the test expects SkipReason::UnsafeName for them there too.
    if (!native::SkipsWindowsUnholdableNames || expect == Expect::Unsafe || expect == Expect::Rooted) return expect;
    // Any other name that IsUnsafeName refuses also keeps its expectation; only names that pass
    // the unsafe check are asked whether Windows can hold them.
    if (IsUnsafeName(text)) return expect;
    // The paths are worked out under a package folder named "pkg", the same name some patterns
    // reuse.
    const EntryPaths paths = EntryOutputPaths("pkg", text);
    // This overrides whatever the pattern expected, Written and Fails included.
    if (paths.windowsCannotHold) return Expect::Unholdable;
    std::size_t longest = 0;
    // Components are measured in UTF-8 bytes after conversion to a path, so 128 of 0xE9 count as
    // 256.
    for (const fs::path& component : paths.file) longest = std::max(longest, component.u8string().size());
    // Such names are dropped from this system's tests entirely, e.g. "4000 bytes in one component"
    // or "86 euro signs growing to 258".
    if (longest > 255 || paths.file.u8string().size() > 4000) return std::nullopt;
    return expect;
}

std::vector<Name> Names(const Ground& ground) {
    // Each pattern is tried at the top, below a plain folder, and below a folder whose name holds
    // a backslash.
    const std::vector<std::string> prefixes = {"", "w/", "x\\y/"};
    // Each is tried bare, and also as a folder that holds a file.
    const std::vector<std::string> suffixes = {"", "/z.txt"};
    std::vector<Name> names;
    // Each pattern gives 3 × 2 = 6 names before OnThisSystem drops any.
    for (const Pattern& pattern : Patterns()) {
        for (const std::string& prefix : prefixes) {
            for (const std::string& suffix : suffixes) {
                // A rooted form is unsafe only at the start of the name; behind a prefix, "/x"
                // makes "w//x", just a doubled separator, so any outcome is allowed.
                const Expect expect = pattern.expect != Expect::Rooted ? pattern.expect
                                      : prefix.empty()                 ? Expect::Unsafe
                                                                       : Expect::Any;
                // E.g. prefix "w/", pattern "../x" and suffix "/z.txt" give "w/../x/z.txt".
                const std::string text = prefix + pattern.make(ground) + suffix;
                const std::optional<Expect> here = OnThisSystem(expect, text);
                // Names left out here are never added, so index i of names_ is row i of the
                // package SetUp writes.
                if (here) names.push_back({std::string(pattern.label) + " [" + prefix + "|" + suffix + "]", text, *here});
            }
        }
    }
    return names;
}

std::string ContentOf(std::size_t index) {
    // Rows 3, 10, 17 and so on get empty content; the others get "entry N " and N % 50 hash marks,
    // e.g. row 5 gives "entry 5 #####". The content depends only on the row, so any test can
    // rebuild it.
    return index % 7 == 3 ? "" : "entry " + std::to_string(index) + " " + std::string(index % 50, '#');
}

// Row i holds names[i] with ContentOf(i); empty content is added as EmptyFile, not as a stored
// file.
FixturePackage PackageOf(const std::vector<std::string>& names) {
    FixturePackage package;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string content = ContentOf(i);
        package.Add(content.empty() ? EmptyFile(names[i]) : StoredFile(names[i], content));
    }
    return package;
}

// Shows at most 120 bytes, with printable ASCII as it is and every other byte as \xHH, e.g. "a\0b"
// shows as "a\x00b"; "..." marks a cut.
std::string Printable(const std::string& text) {
    std::string shown;
    for (unsigned char c : text.substr(0, 120)) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            // "\xHH" takes four characters plus the terminator, which fits in 8.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return text.size() > 120 ? shown + "..." : shown;
}

const char* ExpectText(Expect expect) {
    switch (expect) {
        case Expect::Unsafe:
            return "skipped as unsafe";
        case Expect::Rooted:
            return "rooted";
        case Expect::Written:
            return "written";
        case Expect::Fails:
            return "failing";
        case Expect::Any:
            return "anything";
        case Expect::Unholdable:
            return "skipped as a name Windows cannot hold";
    }
    // Reached only for a value outside the named enumerators.
    return "?";
}

// SetUp writes every name into one package and reads its table back, so names_, contents_ and
// entries_ line up row by row.
class AdversarialNames : public ::testing::Test {
protected:
    void SetUp() override {
        names_ = Names(ground_);
        std::vector<std::string> texts;
        for (const Name& name : names_) texts.push_back(name.text);
        // Rebuilt with the same ContentOf(i) that PackageOf used, so contents_[i] is row i's
        // content.
        for (std::size_t i = 0; i < names_.size(); ++i) contents_.push_back(ContentOf(i));
        PackageOf(texts).WriteTo(ground_.package);
        // The package's own table is used, so each entry carries the offsets and sizes the writer
        // gave it.
        entries_ = ReadPackageDirectory(ground_.package)->Entries;
        // If the row counts differed, names would be paired with the wrong entries; a fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_EQ(entries_.size(), names_.size());
    }

    // Declared before ground_, so it is built first; ground_ is laid out under its path.
    testing::SweepDir root_;
    Ground ground_{root_.path()};
    std::vector<Name> names_;
    std::vector<std::string> contents_;
    std::vector<PackageEntry> entries_;
};

TEST_F(AdversarialNames, EachNameAloneIsWrittenSkippedOrFailsAndNothingLeavesThePackageFolder) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const Name& name = names_[i];
        SCOPED_TRACE(name.label + ": \"" + Printable(name.text) + "\", expected " + ExpectText(name.expect));
        // Each name runs alone: a one-entry span of the table and its one content.
        Tried tried =
            testing::Try(ground_, std::span(entries_).subspan(i, 1), std::span(contents_).subspan(i, 1));
        // Any problem the audit reports fails the name, whatever its expectation.
        EXPECT_TRUE(tried.problems.empty()) << testing::Lines(tried.problems);
        // at(0) throws instead of reading past the end if the run logged no outcome.
        const EntryLog::Outcome& outcome = tried.log.outcomes.at(0);
        switch (name.expect) {
            case Expect::Unsafe:
                EXPECT_EQ(outcome.fate, Fate::Skipped);
                EXPECT_EQ(outcome.reason, SkipReason::UnsafeName);
                // A skip is not a failure: the run must end without a failure message.
                EXPECT_FALSE(tried.end.failure.has_value()) << *tried.end.failure;
                // The skip must happen before any folder is made, e.g. "w/../x" must not leave "w"
                // behind.
                EXPECT_FALSE(tried.madeBelowThePackageFolder) << "a skipped name made a folder";
                break;
            case Expect::Unholdable:
                EXPECT_EQ(outcome.fate, Fate::Skipped);
                EXPECT_EQ(outcome.reason, SkipReason::WindowsCannotHold);
                EXPECT_FALSE(tried.end.failure.has_value()) << *tried.end.failure;
                EXPECT_FALSE(tried.madeBelowThePackageFolder) << "a skipped name made a folder";
                break;
            case Expect::Written:
                EXPECT_EQ(outcome.fate, Fate::Written) << tried.end.failure.value_or("");
                break;
            case Expect::Fails:
                // No file is made: the entry stays untouched and the run ends with a failure.
                EXPECT_EQ(outcome.fate, Fate::Untouched);
                EXPECT_TRUE(tried.end.failure.has_value());
                break;
            // Rooted never reaches this point after Names; Any names are held only to the audit
            // above, and to leaving no folder when skipped.
            case Expect::Rooted:
            case Expect::Any:
                if (outcome.fate == Fate::Skipped) {
                    EXPECT_FALSE(tried.madeBelowThePackageFolder);
                }
                break;
        }
    }
    std::cout << "[ names    ] " << names_.size() << " stored names from " << Patterns().size()
              << " patterns, each alone" << std::endl;
    RecordProperty("names_tried", static_cast<int>(names_.size()));
    RecordProperty("patterns", static_cast<int>(Patterns().size()));
}

// All names in one package: an earlier name may now stand in the way of a later one. A run that stops
// at a failure is taken up again, on fresh ground, from the entry after the failing one.
TEST_F(AdversarialNames, AllNamesTogetherStopAtAFailureWithEverythingBeforeItComplete) {
    std::size_t start = 0;
    int runs = 0;
    // Each pass is a separate Try that starts at row start.
    while (start < entries_.size()) {
        ++runs;
        Tried tried =
            testing::Try(ground_, std::span(entries_).subspan(start), std::span(contents_).subspan(start));
        SCOPED_TRACE("run from entry " + std::to_string(start));
        EXPECT_TRUE(tried.problems.empty()) << testing::Lines(tried.problems);
        // The index, within this run, of the first entry the run never handled; every outcome
        // before it was handled.
        const std::size_t failed = tried.log.FirstUntouched();
        for (std::size_t i = 0; i < failed; ++i) {
            // start + i maps this run's log back to the row in names_.
            if (names_[start + i].expect == Expect::Unsafe) {
                EXPECT_EQ(tried.log.outcomes[i].fate, Fate::Skipped) << names_[start + i].label;
            }
        }
        if (!tried.end.failure) {
            // A run without a failure must have handled every entry it was given.
            EXPECT_EQ(failed, entries_.size() - start) << "the run ended early without a failure";
            break;
        }
        // A failure must fall on an entry of this run, or the next start would pass the end.
        ASSERT_LT(failed, entries_.size() - start) << "a failure after every entry was handled";
        // An unsafe name must be skipped; it must never be the one that ends a run.
        EXPECT_NE(names_[start + failed].expect, Expect::Unsafe) << names_[start + failed].label;
        // E.g. a run from row 0 that fails at its entry 12 makes the next run start at row 13;
        // start grows by at least one each pass, so the loop ends.
        start += failed + 1;
    }
    std::cout << "[ names    ] " << names_.size() << " stored names in one package, " << runs << " runs"
              << std::endl;
}

TEST_F(AdversarialNames, AllNamesTogetherWithContinueAfterFailureInOneRun) {
    UnpackOptions options;
    // With this set, one run handles every entry: no entry stays untouched, no failure ends the
    // run, and a name that cannot be made is logged as Failed.
    options.continueAfterFailure = true;
    Tried tried = testing::Try(ground_, entries_, contents_, options);
    EXPECT_TRUE(tried.problems.empty()) << testing::Lines(tried.problems);
    EXPECT_FALSE(tried.end.failure.has_value()) << *tried.end.failure;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const EntryLog::Outcome& outcome = tried.log.outcomes[i];
        EXPECT_NE(outcome.fate, Fate::Untouched) << names_[i].label;
        if (names_[i].expect == Expect::Unsafe) {
            EXPECT_EQ(outcome.fate, Fate::Skipped) << names_[i].label;
        }
        if (names_[i].expect == Expect::Fails) {
            EXPECT_EQ(outcome.fate, Fate::Failed) << names_[i].label;
        }
    }
}

// Links planted in the package folder before the run, and names whose order matters.
struct Planted {
    // Shown in the trace for the case.
    const char* label;
    // Called through Try to set up links before the run; it is empty for the cases that only test
    // order.
    std::function<void(const Ground&)> plant;
    std::vector<std::pair<std::string, Fate>> names;  // in order, with the fate each must meet
    bool stopsAtTheLast = false;                      // the last name fails, ending the run
};

// Makes the folders above the link first; this is used for links that stand where a folder would
// be, even the package folder itself.
void Link(const fs::path& target, const fs::path& at) {
    fs::create_directories(at.parent_path());
    testing::MakeLink(target, at, true);
}

// A link standing where a folder is needed makes every name below it a skip with SkipReason::Link.
// A name that is the link itself is written, replacing the link. In the cases with no plant, an
// earlier entry blocks the last one, which ends the run.
std::vector<Planted> PlantedCases() {
    return {
        {"a link below the package folder to a folder outside",
         [](const Ground& g) { Link(g.outside / "folder", g.packageFolder / "sub"); },
         {{"sub/x", Fate::Skipped},
          {"sub\\x", Fate::Skipped},
          {"sub/deep/x", Fate::Skipped},
          {"./sub/x", Fate::Skipped},
          {"sub//x", Fate::Skipped},
          {"sub/inner.txt", Fate::Skipped},
          {"okay.txt", Fate::Written},
          {"sub", Fate::Written}}},  // the link itself is replaced by the file
        {"a relative link below the package folder",
         [](const Ground& g) { Link("../../../../outside/folder", g.packageFolder / "sub"); },
         {{"sub/x", Fate::Skipped}, {"sub/y/z", Fate::Skipped}, {"free/x", Fate::Written}}},
        {"a link at a deeper folder",
         [](const Ground& g) { Link(g.outside / "folder", g.packageFolder / "a" / "b"); },
         {{"a/x", Fate::Written},
          {"a/b/c", Fate::Skipped},
          {"a\\b\\c\\d", Fate::Skipped},
          {"a/b", Fate::Written}}},
        {"a link at the package folder",
         [](const Ground& g) { Link(g.outside / "folder", g.packageFolder); },
         {{"x", Fate::Skipped},
          {"a/b", Fate::Skipped},
          {"inner.txt", Fate::Skipped},
          {"pkg", Fate::Skipped}}},
        {"a relative link at the package folder",
         [](const Ground& g) { Link("../../../outside/folder", g.packageFolder); },
         {{"x", Fate::Skipped}, {"inner.txt", Fate::Skipped}}},
        {"a dangling link at a folder",
         [](const Ground& g) { Link(g.run / "nowhere", g.packageFolder / "d"); },
         {{"d/x", Fate::Skipped}, {"d/e/f", Fate::Skipped}}},
        {"a dangling link at the output file",
         [](const Ground& g) {
             // MakeLink is called directly here, so the package folder has to be made first.
             fs::create_directories(g.packageFolder);
             testing::MakeLink(g.run / "nowhere.txt", g.packageFolder / "f");
         },
         {{"f", Fate::Written}}},
        {"a link at the output file to a file outside",
         [](const Ground& g) {
             fs::create_directories(g.packageFolder);
             testing::MakeLink(g.outside / "target.txt", g.packageFolder / "victim.txt");
         },
         {{"victim.txt", Fate::Written}}},
        {"a link at the output file to the sentinel",
         [](const Ground& g) {
             fs::create_directories(g.packageFolder);
             // The relative target is read from the package folder, so it points at the sentinel
             // one level up.
             testing::MakeLink("../sentinel.txt", g.packageFolder / "s.txt");
         },
         {{"s.txt", Fate::Written}}},
        {"a link at the output file to a folder outside",
         [](const Ground& g) { Link(g.outside / "folder", g.packageFolder / "dirlink"); },
         {{"dirlink", Fate::Written}}},
        {"a link to a file, used as a folder",
         [](const Ground& g) {
             fs::create_directories(g.packageFolder);
             testing::MakeLink(g.outside / "target.txt", g.packageFolder / "l");
         },
         {{"l/x", Fate::Skipped}}},
        {"the destination is a link",
         [](const Ground& g) {
             // The real destination is moved aside, and a link under the old name points at it by
             // a relative name; names written through that link are still expected to be written.
             fs::rename(g.destination, g.destination.parent_path() / "real-out");
             testing::MakeLink("real-out", g.destination, true);
         },
         {{"x", Fate::Written}, {"a/b", Fate::Written}}},
        {"a file, then a name below it", {}, {{"a", Fate::Written}, {"a/b", Fate::Untouched}}, true},
        {"a file below a folder, then the folder as a file",
         {},
         {{"a/b", Fate::Written}, {"a", Fate::Untouched}},
         true},
        {"a file, then the same with a separator",
         {},
         {{"x.txt", Fate::Written}, {"x.txt/", Fate::Untouched}},
         true},
        {"the same file three ways",
         {},
         {{"d/e.txt", Fate::Written}, {"d//e.txt", Fate::Written}, {".\\d\\.\\e.txt", Fate::Written}}},
    };
}

TEST_F(AdversarialNames, LinksInThePackageFolderAreNeverWrittenThrough) {
    // Without symbolic links no case here can be set up, so the test is skipped, not failed.
    if (!testing::SystemMakesLinks()) GTEST_SKIP() << "this system makes no symbolic links";
    int tried = 0;
    for (const Planted& c : PlantedCases()) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> names;
        for (const auto& [name, fate] : c.names) names.push_back(name);
        // Each case writes its own package over the fixture's package at the same path.
        PackageOf(names).WriteTo(ground_.package);
        const std::vector<PackageEntry> entries = ReadPackageDirectory(ground_.package)->Entries;
        std::vector<std::string> contents;
        for (std::size_t i = 0; i < names.size(); ++i) contents.push_back(ContentOf(i));
        // Default options; Try runs c.plant first so the links are in place.
        Tried run = testing::Try(ground_, entries, contents, {}, c.plant);
        tried += static_cast<int>(names.size());
        EXPECT_TRUE(run.problems.empty()) << testing::Lines(run.problems);
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(run.log.outcomes[i].fate, c.names[i].second) << names[i];
            if (c.names[i].second == Fate::Skipped) {
                // Every skip in these cases must be due to a link, never to the name itself.
                EXPECT_EQ(run.log.outcomes[i].reason, SkipReason::Link) << names[i];
            }
        }
        // Only the cases marked stopsAtTheLast may end with a failure.
        EXPECT_EQ(run.end.failure.has_value(), c.stopsAtTheLast) << run.end.failure.value_or("");
    }
    std::cout << "[ names    ] " << tried << " stored names against planted links and earlier entries"
              << std::endl;
}

// A name of the form the engine gives its temporary files: whatever the run makes of it, a later run
// into the same folders, which removes the temporary files a killed run left there, must not take away
// a file that an earlier run wrote and reported.
TEST_F(AdversarialNames, ALaterRunKeepsEveryFileAnEarlierRunWrote) {
    // Names in the form of the engine's temporary files, at the top and in a subfolder, next to an
    // ordinary file.
    const std::vector<std::string> first = {".zuv-0123456789abcdef.part", "d/.zuv-fedcba9876543210.part",
                                            "d/ordinary.txt"};
    PackageOf(first).WriteTo(ground_.package);
    const std::vector<PackageEntry> firstTable = ReadPackageDirectory(ground_.package)->Entries;
    EntryLog firstLog;
    // The first run has to finish cleanly, or there would be nothing reported for the second run
    // to keep.
    ASSERT_FALSE(testing::RunUnpack(ground_.package, firstTable, ground_.destination, firstLog).failure);

    // A second package, written into the same folders; the temporary files a killed run left there
    // are removed in this run.
    PackageOf({"x.txt", "d/y.txt"}).WriteTo(ground_.package);
    const std::vector<PackageEntry> secondTable = ReadPackageDirectory(ground_.package)->Entries;
    EntryLog secondLog;
    ASSERT_FALSE(testing::RunUnpack(ground_.package, secondTable, ground_.destination, secondLog).failure);

    for (std::size_t i = 0; i < first.size(); ++i) {
        const EntryLog::Outcome& outcome = firstLog.outcomes[i];
        // Only files the first run wrote and reported must survive; a skipped name has no file to
        // keep.
        if (outcome.fate != Fate::Written) continue;
        EXPECT_TRUE(fs::exists(outcome.file)) << first[i] << " was written by the first run and is gone";
    }
    // ContentOf(2), since "d/ordinary.txt" was row 2 of the first package.
    EXPECT_EQ(testing::ReadFileBytes(ground_.packageFolder / "d/ordinary.txt"), ContentOf(2));
}

}  // namespace
}  // namespace zuv

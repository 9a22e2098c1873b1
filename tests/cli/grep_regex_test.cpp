// zuv grep -E: GNU grep's extended regular expressions, matched in time linear in the text, so that
// no line and no pattern can crash the tool or hold it for long.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

struct PatternCase {
    const char* pattern;
    int status;
    std::string out;  // of -c
};

// A backtracking engine recurses once per character of a long line (a crash at 50,000 bytes), and
// takes exponential time over a few dozen characters that almost match.
TEST(GrepRegex, LongLinesAndBacktrackingPatternsAnswerAtOnce) {
    const std::string almost(30, 'a');
    const std::string svg = "<path d=\"" + std::string(50000, 'M') + "\" stroke-linejoin=\"round\"/>\n";
    TestDir dir;
    PackageOf({
        StoredFile("long", std::string(50000, 'a') + "b\n" + std::string(50000, 'c') + "\n"),
        StoredFile("svg", svg),
        StoredFile("almost", almost + "\n" + std::string(20000, 'a') + "\n"),
    }).WriteTo(dir / "p.zuv");
    const PatternCase cases[] = {
        {"a+b", 0, "long:1\n"},
        {".*b", 0, "long:1\n"},
        {"(a|c)+b", 0, "long:1\n"},
        {"a{2,}", 0, "long:1\nalmost:2\n"},
        {"[a-z]+b", 0, "long:1\n"},
        {"stroke.*round", 0, "svg:1\n"},
        {"a*b", 0, "long:1\n"},
        {"(a*)*b", 0, "long:1\n"},
        {"(a|a)*b", 0, "long:1\n"},
        {"((a+)+)+b", 0, "long:1\n"},
        {"^(a|aa)+$", 0, "almost:2\n"},
        {"(a*)*c$", 0, "long:1\n"},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        const ZuvRun run = RunZuv({"grep", "-E", "-c", c.pattern, "p.zuv"}, In(dir.path()));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    const ZuvRun shown = RunZuv({"grep", "-E", "-o", "a{3}b|round", "p.zuv"}, In(dir.path()));
    EXPECT_EQ(shown.out, "long:1:aaab\nsvg:1:round\n");
}

struct FormCase {
    const char* pattern;
    const char* line;
    bool matches;
};

// GNU's extensions and the corners of its grammar. Each line is a file of its own, since whole
// pieces of lines are searched at once: no match may run from one line into the next.
TEST(GrepRegex, ReadsGnuExtendedSyntax) {
    const FormCase cases[] = {
        {"\\bfoo\\b", "a foo.", true},
        {"\\bfoo\\b", "afoo", false},
        {"\\<foo", "a-foo", true},
        {"\\<foo", "afoo", false},
        {"foo\\>", "foox", false},
        {"\\w+\\s\\W", "ab -", true},
        {"\\S\\S", "a b", false},
        {"^a{,2}b$", "aab", true},
        {"^a{,2}b$", "aaab", false},
        {"a{1", "a{1", true},     // no count: "{" is a plain character
        {"a)", "a)", true},       // a ")" without "(" is a plain character
        {"[\\n]", "\\", true},    // a backslash is plain inside brackets
        {"[]x]", "]", true},
        {"[^]x]", "]x", false},
        {"^[[:digit:][:upper:]]+$", "4A", true},
        {"[[.-.]]", "a-b", true},
        {"x*?y", "y", true},      // "?" after "*": (x*)?
        {"a**", "b", true},
        {"é+t", "ééét", true},
        {"^.$", "é", true},       // one character of UTF-8
        {"a\\sb", "a\nb\n", false},
        {"a[^x]b", "a\nb\n", false},
        {"a\\W*b", "a\n\nb\n", false},
        {"a$", "a\nb\n", true},
        {"^b", "a\nb\n", true},
        {"a.?b", "a\nb\n", false},
        {"^$", "a\nb\n", false},  // the end after the last newline is no line
        {"x^", "a\nxb\n", false},
    };
    std::vector<FixtureEntry> entries;
    for (std::size_t i = 0; i < std::size(cases); ++i) entries.push_back(StoredFile(std::to_string(i), cases[i].line));
    TestDir dir;
    PackageOf(entries).WriteTo(dir / "p.zuv");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].pattern) + " on " + cases[i].line);
        const ZuvRun run = RunZuv({"grep", "-E", "-l", cases[i].pattern, "p.zuv", std::to_string(i)}, In(dir.path()));
        EXPECT_EQ(run.status, cases[i].matches ? 0 : 1) << run.err;
        EXPECT_EQ(run.err, "");
    }
}

struct RefusedCase {
    const char* pattern;
    const char* reason;  // what the message must say is wrong
};

TEST(GrepRegex, SaysWhatIsWrongWithAPattern) {
    TestDir dir;
    PackageOf({StoredFile("a", "*a\n")}).WriteTo(dir / "p.zuv");
    const RefusedCase refused[] = {
        {"(o)\\1", "a back-reference (\\1) is not supported"},
        {"(a", "Unmatched ( or \\("},
        {"[a", "Unmatched [, [^, [:, [., or [="},
        {"a{2,1}", "Invalid content of \\{\\}"},
        {"[[:word:]]", "Invalid character class name"},
        {"[:space:]", "character class syntax is [[:space:]], not [:space:]"},
        {"a\\", "Trailing backslash"},
        {"[z-a]", "Invalid range end"},
        {"a{1001}", "the engine repeats a piece at most 1000 times"},
        {"a{40000}", "Regular expression too big"},
    };
    for (const RefusedCase& c : refused) {
        SCOPED_TRACE(c.pattern);
        const ZuvRun run = RunZuv({"grep", "-E", c.pattern, "p.zuv"}, In(dir.path()));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    // A repetition with nothing before it repeats nothing, with GNU's warning.
    const RefusedCase warned[] = {{"*a", "*"}, {"+a", "+"}, {"{1}a", "{...}"}, {"(|?a)", "?"}};
    for (const RefusedCase& c : warned) {
        SCOPED_TRACE(c.pattern);
        const ZuvRun run = RunZuv({"grep", "-E", "-c", c.pattern, "p.zuv"}, In(dir.path()));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "a:1\n");
        EXPECT_EQ(run.err, std::string("zuv: warning: ") + c.reason + " at start of expression\n");
    }
}

}  // namespace
}  // namespace zuv::testing

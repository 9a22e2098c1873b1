// Wrong usage exits 2 with a hint; --help and --version are enough to get going.
#include <gtest/gtest.h>

#include "tests/cli/run_zuv.h"

namespace zuv::testing {
namespace {

// Each parameter is the whole argument list given to zuv.
class WrongUsage : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(WrongUsage, ExitsTwoWithAHintToHelp) {
    ZuvRun run = RunZuv(GetParam());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // rfind at position 0 checks that err starts with the prefix.
    ASSERT_EQ(run.err.rfind("zuv: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.err.ends_with("\nRun 'zuv --help' for the commands and their options.\n")) << run.err;
    // Two newlines: one line of message, then the hint.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

// No arguments, an unknown command, a missing package, an unknown option, -o without a value, two
// packages, and -k on test, which help lists under extract.
INSTANTIATE_TEST_SUITE_P(
    Cli, WrongUsage,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"frobnicate", "p.zuv"},
                      std::vector<std::string>{"list"}, std::vector<std::string>{"list", "--bogus", "p.zuv"},
                      std::vector<std::string>{"extract", "p.zuv", "-o"},
                      std::vector<std::string>{"test", "a.zuv", "b.zuv"},
                      std::vector<std::string>{"list", "a.zuv", "b.zuv"},
                      std::vector<std::string>{"test", "-k", "a.zuv"}));

TEST(Help, ShowsEveryCommandAndOptionWithExamples) {
    ZuvRun run = RunZuv({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Each text only has to appear somewhere in stdout.
    for (const char* text : {"list, l", "extract, x", "test, t", "--json", "-o,--output DEST", "-k,--keep-existing",
                             "-v,--verbose", "-q,--quiet", "PATTERN", "--version", "Examples:", "zuv x -v -o out",
                             "Exit status:"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
}

TEST(Help, ACommandsHelpShowsItsOptions) {
    ZuvRun run = RunZuv({"x", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Usage: zuv extract"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-k,--keep-existing"), std::string::npos) << run.out;
}

TEST(Version, PrintsTheProjectVersion) {
    ZuvRun run = RunZuv({"--version"});
    EXPECT_EQ(run.status, 0);
    // ZUV_VERSION must be a string literal for this concatenation to compile.
    EXPECT_EQ(run.out, "zuv " ZUV_VERSION "\n");
}

}  // namespace
}  // namespace zuv::testing

// What the window's command line asks for: a package to open or to unpack here, help, or the version.
#include <gtest/gtest.h>

#include "app/core/command_line.h"

using namespace zuv::app;

namespace {

// Each row also gives the request the line makes: help and the version come back with no package
// and no failure, even after an unknown option or with a package named.
TEST(CommandLine, APackageToOpenOrToUnpackHereAndNothingGuessed) {
    using Args = std::vector<std::filesystem::path>;
    using Request = CommandLine::Request;
    const struct {
        Args arguments;
        const char* package;  // nullptr: none
        bool unpackHere;
        bool fails;
        // Defaulted to Window so rows that open or unpack need not name it.
        Request request = Request::Window;
    } cases[] = {
        {{}, nullptr, false, false},
        {{"a.zuv"}, "a.zuv", false, false},
        {{"notes"}, "notes", false, false},  // the user named it: no extension needed
        {{"--unpack-here", "/p/a.zuv"}, "/p/a.zuv", true, false},
        {{"--", "--odd.zuv"}, "--odd.zuv", false, false},
        {{"--unpack-here", "--", "-x"}, "-x", true, false},
        {{"--unpack-here"}, nullptr, false, true},
        {{"a.zuv", "b.zuv"}, nullptr, false, true},
        {{"--unpack-hre", "a.zuv"}, nullptr, false, true},
        // Help and the version answer alone, wherever they stand before "--".
        {{"--help"}, nullptr, false, false, Request::Help},
        {{"-h"}, nullptr, false, false, Request::Help},
        {{"--unpack-here", "a.zuv", "--version"}, nullptr, false, false, Request::Version},
        {{"--frobnicate", "--help"}, nullptr, false, false, Request::Help},
        {{"--", "--help"}, "--help", false, false},
    };
    // Each row's first argument labels its failures, "(none)" when there are none.
    for (const auto& c : cases) {
        const CommandLine line = ReadCommandLine(c.arguments);
        const std::string shown = c.arguments.empty() ? std::string("(none)") : c.arguments.front().string();
        EXPECT_EQ(line.package.has_value(), c.package != nullptr) << shown;
        if (c.package && line.package) {
            EXPECT_EQ(*line.package, std::filesystem::path(c.package));
        }
        EXPECT_EQ(line.unpackHere, c.unpackHere) << shown;
        EXPECT_EQ(!line.failure.empty(), c.fails) << shown;
        EXPECT_EQ(line.request, c.request) << shown;
    }
    // rfind with position 0 checks that the text starts with the prefix.
    EXPECT_EQ(HelpText().rfind("Usage: zuv-unpacker", 0), 0u);
    EXPECT_NE(HelpText().find("--unpack-here"), std::string::npos);
    EXPECT_NE(HelpText().find("--version"), std::string::npos);
    EXPECT_EQ(VersionText().rfind("zuv-unpacker ", 0), 0u);
    // The version text ends in a newline, while the no-display text checked below must be a single
    // line.
    EXPECT_EQ(VersionText().back(), '\n');
    // With an empty display the text must name the DISPLAY variable; with ":99" it must quote that
    // value.
    for (const char* display : {"", ":99"}) {
        const std::string line = NoDisplayText(display);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_NE(line.find(*display ? "\":99\"" : "DISPLAY"), std::string::npos) << line;
    }
}

}  // namespace

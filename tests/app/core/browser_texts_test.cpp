// The browser's decisions that need no package: the command line, and which files would run when opened.
#include <gtest/gtest.h>

#include "app/core/command_line.h"
#include "app/core/run_risk.h"

using namespace zuv::app;

namespace {

// Each row gives the arguments and what ReadCommandLine must make of them: the package path, the
// unpack-here flag, and whether any failure text is set. "--" ends the options, so a later
// dash-led name is taken as the package.
TEST(CommandLine, APackageToOpenOrToUnpackHereAndNothingGuessed) {
    using Args = std::vector<std::filesystem::path>;
    const struct {
        Args arguments;
        const char* package;  // nullptr: none
        bool unpackHere;
        bool fails;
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
        {{"--help"}, nullptr, false, true},
    };
    for (const auto& c : cases) {
        const CommandLine line = ReadCommandLine(c.arguments);
        // Only the first argument labels a failing row; an empty list is shown as "(none)".
        const std::string shown = c.arguments.empty() ? std::string("(none)") : c.arguments.front().string();
        EXPECT_EQ(line.package.has_value(), c.package != nullptr) << shown;
        // The path is compared only when both sides have one, so a row whose presence check
        // already failed above is never dereferenced.
        if (c.package && line.package) {
            EXPECT_EQ(*line.package, std::filesystem::path(c.package));
        }
        EXPECT_EQ(line.unpackHere, c.unpackHere) << shown;
        EXPECT_EQ(!line.failure.empty(), c.fails) << shown;
    }
}

// RunRisk yields a value exactly when opening the file would run it. On Windows this goes by the
// extension against PATHEXT, with an empty string meaning the usual list. On Linux it goes by the
// extension or the first bytes, such as a shebang or an ELF header, while a "#!" in the name alone
// counts for nothing.
TEST(RunRisk, ProgramsByTypeOnWindowsAndByTypeOrContentOnLinux) {
    const struct {
        OpeningSystem system;
        const char* name;
        const char* firstBytes;
        const char* pathext;
        bool runs;
    } cases[] = {
        {OpeningSystem::Windows, "setup.EXE", "", "", true},  // the usual PATHEXT
        {OpeningSystem::Windows, "tool.cmd", "", "", true},
        {OpeningSystem::Windows, "x.py", "", ".COM;.EXE;.PY", true},  // the user's PATHEXT
        {OpeningSystem::Windows, "x.bat", "", ".COM;.EXE", false},    // ... which replaces the usual one
        {OpeningSystem::Windows, "a.lnk", "", ".EXE", true},
        {OpeningSystem::Windows, "a.hta", "", "", true},
        {OpeningSystem::Windows, "s.PS1", "", "", true},
        {OpeningSystem::Windows, "readme.txt", "MZ", "", false},  // Windows goes by the type alone
        {OpeningSystem::Windows, "noext", "", "", false},
        {OpeningSystem::Linux, "app.desktop", "[Desktop Entry]", "", true},
        {OpeningSystem::Linux, "tool", "\177ELF", "", true},
        {OpeningSystem::Linux, "notes.txt", "#!/bin/sh", "", true},
        {OpeningSystem::Linux, "game.exe", "", "", true},
        {OpeningSystem::Linux, "picture.png", "MZ", "", true},
        {OpeningSystem::Linux, "picture.png", "\x89PNG", "", false},
        {OpeningSystem::Linux, "#!notes.txt", "plain", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunRisk(c.system, c.name, c.firstBytes, c.pathext).has_value(), c.runs) << c.name;
    }
    const std::string question =
        RunRiskQuestion("setup.exe", *RunRisk(OpeningSystem::Windows, "setup.exe", {}));
    EXPECT_NE(question.find("\"setup.exe\""), std::string::npos) << question;
    EXPECT_NE(question.find(".exe"), std::string::npos) << question;
    EXPECT_NE(question.find("harm"), std::string::npos) << question;
}

}  // namespace

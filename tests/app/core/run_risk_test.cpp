// Which stored files would run when the system opens them, from what its type database says of them.
#include <gtest/gtest.h>

#include "app/core/run_risk.h"

using namespace zuv::app;

namespace {

// Facts as a MIME type database gives them: typed is set and the types are listed in the order
// given, with the opening system left as FileTypeFacts starts it.
FileTypeFacts Mime(std::vector<std::string> types) {
    FileTypeFacts facts;
    facts.typed = true;
    facts.types = std::move(types);
    return facts;
}

// Facts for a file the database could not type: only the opening system is set, so typed and types
// stay as FileTypeFacts starts them.
FileTypeFacts Untyped(OpeningSystem system) {
    FileTypeFacts facts;
    facts.system = system;
    return facts;
}

// Windows facts: the PATHEXT text, the open command as registered for the type, and the program
// that command names.
FileTypeFacts Association(const char* pathext, const char* command, const char* program) {
    FileTypeFacts facts;
    facts.system = OpeningSystem::Windows;
    facts.typed = true;
    facts.pathext = pathext;
    facts.openCommand = command;
    facts.openProgram = program;
    return facts;
}

// Each case pairs a stored name and its first bytes with what the system says of them. For
// example, "x.py" runs under ".COM;.EXE;.PY" but "x.bat" does not under ".COM;.EXE", since the
// user's list replaces the usual one. "readme.txt" starting with "MZ" does not run on Windows,
// while "picture.png" starting with "MZ" runs on Linux and one starting with "\x89PNG" does not.
TEST(RunRisk, WhatTheTypeDatabaseSaysRunsAndWhatItCannotTypeIsAskedAbout) {
    const FileTypeFacts text = Mime({"text/plain"});
    const FileTypeFacts notepad = Association("", "C:\\Windows\\notepad.exe %1", "C:\\Windows\\notepad.exe");
    const FileTypeFacts desktopEntry = Mime({"application/x-desktop", "application/x-gnome-app-info", "text/plain"});
    const struct {
        const char* name;
        const char* firstBytes;
        FileTypeFacts facts;
        bool runs;
    } cases[] = {
        {"setup.EXE", "", notepad, true},  // the usual PATHEXT
        {"tool.cmd", "", notepad, true},
        {"x.py", "", Association(".COM;.EXE;.PY", "", ""), true},  // the user's PATHEXT
        {"x.bat", "", Association(".COM;.EXE", "notepad.exe %1", "notepad.exe"), false},  // ... replaces the usual
        {"a.lnk", "", notepad, true},
        {"a.hta", "", notepad, true},
        {"s.PS1", "", notepad, true},
        {"readme.txt", "MZ", notepad, false},  // Windows goes by the type alone
        {"tool.foo", "", Association("", "\"%1\" %*", "%1"), true},  // the type runs itself
        {"job.vbx", "", Association("", "", "C:\\Windows\\System32\\WScript.exe"), true},
        {"noext", "", Untyped(OpeningSystem::Windows), true},
        {"report.xyz", "", Untyped(OpeningSystem::Windows), true},
        {"app.desktop", "[Desktop Entry]", desktopEntry, true},
        {"launcher", "[Desktop Entry]", desktopEntry, true},  // typed by its content
        {"x.py", "import os", Mime({"text/x-python3", "text/x-python", "application/x-executable", "text/plain"}), true},
        {"x.flatpakref", "[Flatpak Ref]", Mime({"application/vnd.flatpak.ref", "text/plain"}), true},
        {"game.exe", "", Mime({"application/x-ms-dos-executable"}), true},
        {"tool", "\177ELF", Untyped(OpeningSystem::Linux), true},
        {"notes.txt", "#!/bin/sh", text, true},
        {"notes.txt", "\xEF\xBB\xBF#!/bin/sh", text, true},
        {"tool.sh", "echo", text, true},  // by its extension where the database says less
        {"picture.png", "MZ", Mime({"image/png"}), true},
        {"picture.png", "\x89PNG", Mime({"image/png"}), false},
        {"#!notes.txt", "plain", text, false},
        {"data.bin", "\x01\x02", Untyped(OpeningSystem::Linux), true},
    };
    // Only whether RunRisk gives a risk is checked; the message names the system, so a failing
    // case shows which side it was judged for.
    for (const auto& c : cases) {
        EXPECT_EQ(RunRisk(c.name, c.firstBytes, c.facts).has_value(), c.runs)
            << c.name << (c.facts.system == OpeningSystem::Windows ? " on Windows" : " on Linux");
    }
    // Dereferenced without a check: the cases above expect a risk for an executable extension
    // under the notepad facts, even with no first bytes.
    const std::string question = RunRiskQuestion("setup.exe", *RunRisk("setup.exe", {}, notepad));
    // Only three parts of the question are held to: the quoted name, the extension and a word of
    // harm, not its whole wording.
    EXPECT_NE(question.find("\"setup.exe\""), std::string::npos) << question;
    EXPECT_NE(question.find(".exe"), std::string::npos) << question;
    EXPECT_NE(question.find("harm"), std::string::npos) << question;
}

}  // namespace

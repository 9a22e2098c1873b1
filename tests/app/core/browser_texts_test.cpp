// The browser's decisions that need no package: which names a filter keeps, the order of the rows, the
// command line, which files would run when opened, the context menu's items and the run's texts.
#include <gtest/gtest.h>

#include "app/core/command_line.h"
#include "app/core/context_menu.h"
#include "app/core/name_filter.h"
#include "app/core/row_order.h"
#include "app/core/run_progress.h"
#include "app/core/run_risk.h"

namespace {

TEST(NameFilter, SubstringOrShellPatternBothIgnoringAsciiCase) {
    const struct {
        const char* filter;
        const char* name;
        bool kept;
    } cases[] = {
        {"", "anything", true},
        {"tex", "Data/TEXTURES/wall.dds", true},
        {"WALL.D", "data/textures/wall.dds", true},
        {"wall.dds ", "wall.dds", false},
        {"*.dds", "data/textures/WALL.DDS", true},  // "*" takes "/" as well
        {"*.dds", "wall.dds.bak", false},           // a pattern matches the whole name
        {"dds", "wall.dds.bak", true},              // a substring anywhere
        {"wall?.dds", "WALL1.dds", true},
        {"[A-C]*", "banner.png", true},
        {"[!a]*", "Apple", false},
        {"caf\xC3\xA9", "CAF\xE9.txt", true},   // a stored Windows-1252 name, typed in UTF-8
        {"caf\xC3\x89", "caf\xE9.txt", false},  // only ASCII letters fold
        {"?", "\xE9", true},                    // one character, two bytes of UTF-8
        {"a[b", "A[B", true},                   // "[" without "]" is itself
        {"m*p?/*.DDS", "Maps/textures/x.dds", true},
        {"m*p?/*.DDS", "Maps/textures/x.dd", false},
        {"*\\*x", "a*x", true},  // an escaped "*" is itself
        {"*\\*x", "abx", false},
        {"*[.]dds*", "wall.dds.bak", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameFilter(c.filter).Keeps(c.name), c.kept) << c.filter << " / " << c.name;
    }
    EXPECT_FALSE(NameFilter("").Active());
    EXPECT_TRUE(NameFilter(" ").Active());
}

zuv::PackageEntry Entry(std::string name, std::uint32_t offset, std::uint32_t compressed, std::uint32_t size,
                        std::uint16_t version) {
    zuv::PackageEntry entry;
    entry.Name = std::move(name);
    entry.Offset = offset;
    entry.CompressedSize = compressed;
    entry.Size = size;
    entry.Version = version;
    return entry;
}

TEST(RowOrder, ClicksSortByAColumnReverseOnTheSecondAndColumnZeroRestores) {
    EXPECT_EQ(OrderAfterHeaderClick({}, 5), (RowOrder{5, false}));
    EXPECT_EQ(OrderAfterHeaderClick({5, false}, 5), (RowOrder{5, true}));
    EXPECT_EQ(OrderAfterHeaderClick({5, true}, 5), (RowOrder{5, false}));
    EXPECT_EQ(OrderAfterHeaderClick({5, true}, 1), (RowOrder{1, false}));
    EXPECT_EQ(OrderAfterHeaderClick({3, true}, 0), (RowOrder{}));

    // Sizes 9 and 10 sort as numbers, not as texts; "B" < "a" < "\xE9" byte by byte; equal keys keep
    // table order in both directions; index 5 has no entry and goes last.
    const zuv::EntryTable table(std::vector<zuv::PackageEntry>{
        Entry("a", 100, 4, 10, 2), Entry("\xE9", 16, 4, 9, 1), Entry("B", 50, 3, 0x90000000u, 2),
        Entry("a", 40, 4, 9, 3), Entry("C", 60, 1, 1, 1)});
    const struct {
        RowOrder order;
        std::vector<std::int32_t> sorted;
    } cases[] = {
        {{0, false}, {0, 1, 2, 3, 4, 5}},  // table order
        {{1, false}, {2, 4, 0, 3, 1, 5}},  // names
        {{1, true}, {1, 0, 3, 4, 2, 5}},   // names, reversed: equal ones still in table order
        {{2, false}, {1, 4, 0, 2, 3, 5}},  // versions
        {{3, false}, {1, 3, 2, 4, 0, 5}},  // offsets
        {{4, true}, {0, 1, 3, 2, 4, 5}},   // compressed sizes, reversed
        {{5, false}, {4, 1, 3, 0, 2, 5}},  // 0x90000000 is a large size, not a negative one
        {{5, true}, {2, 0, 1, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> entries{0, 1, 2, 3, 4, 5};
        SortEntries(entries, table, c.order);
        EXPECT_EQ(entries, c.sorted) << c.order.column << (c.order.descending ? " down" : " up");
    }
}

TEST(CommandLine, APackageToOpenOrToUnpackHereAndNothingGuessed) {
    using Args = std::vector<std::filesystem::path>;
    using Request = CommandLine::Request;
    const struct {
        Args arguments;
        const char* package;  // nullptr: none
        bool unpackHere;
        bool fails;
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
    EXPECT_EQ(HelpText().rfind("Usage: zuv-unpacker", 0), 0u);
    EXPECT_NE(HelpText().find("--unpack-here"), std::string::npos);
    EXPECT_NE(HelpText().find("--version"), std::string::npos);
    EXPECT_EQ(VersionText().rfind("zuv-unpacker ", 0), 0u);
    EXPECT_EQ(VersionText().back(), '\n');
    for (const char* display : {"", ":99"}) {
        const std::string line = NoDisplayText(display);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_NE(line.find(*display ? "\":99\"" : "DISPLAY"), std::string::npos) << line;
    }
}

FileTypeFacts Mime(std::vector<std::string> types) {
    FileTypeFacts facts;
    facts.typed = true;
    facts.types = std::move(types);
    return facts;
}

FileTypeFacts Untyped(OpeningSystem system) {
    FileTypeFacts facts;
    facts.system = system;
    return facts;
}

FileTypeFacts Association(const char* pathext, const char* command, const char* program) {
    FileTypeFacts facts;
    facts.system = OpeningSystem::Windows;
    facts.typed = true;
    facts.pathext = pathext;
    facts.openCommand = command;
    facts.openProgram = program;
    return facts;
}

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
    for (const auto& c : cases) {
        EXPECT_EQ(RunRisk(c.name, c.firstBytes, c.facts).has_value(), c.runs)
            << c.name << (c.facts.system == OpeningSystem::Windows ? " on Windows" : " on Linux");
    }
    const std::string question = RunRiskQuestion("setup.exe", *RunRisk("setup.exe", {}, notepad));
    EXPECT_NE(question.find("\"setup.exe\""), std::string::npos) << question;
    EXPECT_NE(question.find(".exe"), std::string::npos) << question;
    EXPECT_NE(question.find("harm"), std::string::npos) << question;
}

std::vector<std::string> Texts(const std::vector<ContextMenuItem>& items) {
    std::vector<std::string> texts;
    for (const ContextMenuItem& item : items) texts.push_back(item.text + (item.enabled ? "" : " (off)"));
    return texts;
}

TEST(ContextMenu, ItemsTheirTextsAndWhenEachCanBeChosen) {
    using Texts_ = std::vector<std::string>;
    ContextMenuState state;
    state.storedName = "maps/caf\xE9.map";
    state.extractable = true;
    EXPECT_EQ(Texts(ContextMenuItems(state)),
              (Texts_{"Extract \"caf\xC3\xA9.map\"\xE2\x80\xA6", "Open \"caf\xC3\xA9.map\"", "Copy name"}));

    state.filterActive = true;
    state.shownCount = 1;
    EXPECT_EQ(Texts(ContextMenuItems(state))[1], "Extract 1 shown file\xE2\x80\xA6");
    state.shownCount = 17;
    EXPECT_EQ(Texts(ContextMenuItems(state))[1], "Extract 17 shown files\xE2\x80\xA6");

    // During an unpack only the name can be copied; without an entry nothing can be chosen.
    state.extractable = false;
    EXPECT_EQ(Texts(ContextMenuItems(state)), (Texts_{"Extract \"caf\xC3\xA9.map\"\xE2\x80\xA6 (off)",
                                                      "Extract 17 shown files\xE2\x80\xA6 (off)",
                                                      "Open \"caf\xC3\xA9.map\" (off)", "Copy name"}));
    state = {};
    state.extractable = true;
    EXPECT_EQ(Texts(ContextMenuItems(state)),
              (Texts_{"Extract \"\"\xE2\x80\xA6 (off)", "Open \"\" (off)", "Copy name (off)"}));
    // With a preview pane, "Preview" comes before "Copy name", and only shows and hides the pane.
    state.storedName = "x.txt";
    state.extractable = false;
    state.preview = true;
    EXPECT_EQ(Texts(ContextMenuItems(state)), (Texts_{"Extract \"x.txt\"\xE2\x80\xA6 (off)",
                                                      "Open \"x.txt\" (off)", "Preview", "Copy name"}));
    EXPECT_EQ(MenuName("a\\b\\c.txt"), "c.txt");
    EXPECT_EQ(MenuName("folder/"), "folder/");
}

TEST(RunProgress, CountersStopTextAndShareOfBytes) {
    EXPECT_EQ(CounterText(3, 10), "3 of 10");
    EXPECT_EQ(StoppedText(2, 5), "Stopped: 2 of 5 files unpacked");
    EXPECT_EQ(StoppedText(0, 1), "Stopped: 0 of 1 file unpacked");
    EXPECT_EQ(Permille(0, 0), 1000);
    EXPECT_EQ(Permille(1, 3), 333);
    EXPECT_EQ(Permille(5, 5), 1000);
    EXPECT_EQ(Permille(1ull << 62, 1ull << 63), 500);
}

}  // namespace

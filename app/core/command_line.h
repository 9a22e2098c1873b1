// The window's command line, as the face reads it from its system (wide characters on Windows):
//   zuv-unpacker                           the window, nothing opened
//   zuv-unpacker PACKAGE                   opens PACKAGE at start, without the dialog
//   zuv-unpacker --unpack-here PACKAGE     opens PACKAGE and unpacks it into its own folder, then closes
//   zuv-unpacker --help | -h               the help on standard output, and no window
//   zuv-unpacker --version                 the version on standard output, and no window
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuv::app {

struct CommandLine {
    enum class Request { Window, Help, Version };
    // Help and Version are answered before any window exists, so that they work without a display.
    Request request = Request::Window;
    std::optional<std::filesystem::path> package;
    bool unpackHere = false;
    // Set when the arguments are none of the above: the failure box's text; nothing is opened.
    std::string failure;
};

// The arguments after the program's name.
CommandLine ReadCommandLine(const std::vector<std::filesystem::path>& arguments);

// What --help and --version print, each line ended by "\n".
std::string HelpText();
std::string VersionText();
// The one line (without "\n") for standard error when there is no display to show the window on;
// `display` names the display that could not be reached, empty when none is set.
std::string NoDisplayText(std::string_view display);

// The program's exit status: 0, or 1 when the command line was refused, or --unpack-here refused
// the file or did not unpack every file of it.
inline constexpr int CommandLineFailed = 1;

}  // namespace zuv::app

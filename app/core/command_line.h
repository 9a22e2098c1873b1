// The window's command line, as the face reads it from its system (wide characters on Windows):
//   zuv-unpacker                           the window, nothing opened
//   zuv-unpacker PACKAGE                   opens PACKAGE at start, without the dialog
//   zuv-unpacker --unpack-here PACKAGE     opens PACKAGE and unpacks it into its own folder, then closes
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zuv::app {

struct CommandLine {
    std::optional<std::filesystem::path> package;
    bool unpackHere = false;
    // Set when the arguments are none of the above: the failure box's text; nothing is opened.
    std::string failure;
};

// The arguments after the program's name.
CommandLine ReadCommandLine(const std::vector<std::filesystem::path>& arguments);

}  // namespace zuv::app

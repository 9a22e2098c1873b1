#include "app/core/command_line.h"

namespace zuv::app {

namespace {

const char Usage[] = "Usage: zuv-unpacker [--unpack-here] [--] [PACKAGE]";

bool IsOption(const std::filesystem::path& argument) {
    const auto& text = argument.native();
    return text.size() >= 2 && text[0] == '-' && text[1] == '-';
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::filesystem::path>& arguments) {
    CommandLine line;
    std::size_t next = 0;
    if (next < arguments.size() && arguments[next] == "--unpack-here") {
        line.unpackHere = true;
        ++next;
    }
    // "--" ends the options, for a package whose name starts with "--".
    const bool optionsEnded = next < arguments.size() && arguments[next] == "--";
    if (optionsEnded) ++next;
    const std::size_t left = arguments.size() - next;
    // One package at most, and none that looks like an option the program does not know: nothing is
    // guessed at. "--unpack-here" needs its package.
    if (left > 1 || (line.unpackHere && left == 0) ||
        (left == 1 && !optionsEnded && IsOption(arguments[next]))) {
        line.unpackHere = false;
        line.failure = Usage;
        return line;
    }
    if (left == 1) line.package = arguments[next];
    return line;
}

}  // namespace zuv::app

#include "app/core/command_line.h"

namespace zuv::app {

namespace {

const char Usage[] =
    "Usage: zuv-unpacker [--unpack-here] [--] [PACKAGE]\n"
    "       zuv-unpacker --help | --version";

bool IsOption(const std::filesystem::path& argument) {
    const auto& text = argument.native();
    return text.size() >= 2 && text[0] == '-' && text[1] == '-';
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::filesystem::path>& arguments) {
    CommandLine line;
    // Asked for help or the version, the program answers that alone, as GNU programs do, whatever
    // else the options say; after "--" they are names like any other.
    for (const std::filesystem::path& argument : arguments) {
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h") {
            line.request = CommandLine::Request::Help;
            return line;
        }
        if (argument == "--version") {
            line.request = CommandLine::Request::Version;
            return line;
        }
    }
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

std::string HelpText() {
    return std::string(Usage) +
           "\n"
           "Lists the stored files of a .zuv package in a window, and unpacks them.\n"
           "\n"
           "  PACKAGE                lists PACKAGE at start, without the open dialog\n"
           "  --unpack-here PACKAGE  unpacks PACKAGE into a folder beside it, named after it,\n"
           "                         without asking, and closes the window when it is done\n"
           "  --help, -h             prints this help and exits\n"
           "  --version              prints the version and exits\n"
           "\n"
           "Exit status: 0; 1 when the command line is refused, or when --unpack-here refuses\n"
           "the file or does not unpack every file of it.\n"
           "The command-line tool zuv(1) lists, unpacks and checks packages without a window.\n";
}

std::string VersionText() { return "zuv-unpacker " ZUV_VERSION "\n"; }

std::string NoDisplayText(std::string_view display) {
    const std::string where = display.empty() ? std::string(": no display is set (DISPLAY or WAYLAND_DISPLAY)")
                                              : " on the display \"" + std::string(display) + "\"";
    return "zuv-unpacker: cannot show the window" + where + "; the command-line tool zuv needs none";
}

}  // namespace zuv::app

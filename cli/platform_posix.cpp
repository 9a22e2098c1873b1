#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>

#include "cli/platform.h"

namespace zuv::cli {

void PrepareProcess() {
    // Lets the terminal's own encoding reach the C library; names are printed as UTF-8 regardless.
    std::setlocale(LC_CTYPE, "");
    std::signal(SIGXFSZ, SIG_IGN);
}

std::filesystem::path ArgumentPath(const std::string& argument) { return std::filesystem::path(argument); }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::size_t TerminalColumns(std::FILE* terminal) {
    winsize size{};
    if (ioctl(fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

bool EnableLineErasing(std::FILE*) { return true; }

}  // namespace zuv::cli

#include "app/core/run_risk.h"

#include <array>
#include <cstdlib>
#include <fstream>

#include "zuv/io/native_file_internal.h"

namespace zuv::app {

namespace {

// What Windows lists when PATHEXT is not set.
constexpr std::string_view UsualPathext = ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC";
// Types Windows runs (or lets run) when opened, PATHEXT or not.
constexpr std::array<std::string_view, 7> WindowsAlsoRun = {".lnk", ".scr", ".msi", ".ps1",
                                                            ".vbs", ".js",  ".hta"};
// Types that desktops on Linux run, or hand to a program that runs them (a compatibility layer for
// Windows programs, Java, a shell), rather than show.
constexpr std::array<std::string_view, 12> LinuxRun = {
    ".desktop", ".exe", ".com", ".bat", ".cmd", ".msi", ".scr", ".lnk", ".jar", ".appimage", ".sh", ".run"};

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The file name's extension from its last "." on, lower case; empty without one.
std::string ExtensionOf(const std::filesystem::path& file) {
    const std::string name = zuv::native::PathText(file.filename());
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : LowerAscii(name.substr(dot));
}

bool Listed(std::string_view list, std::string_view extension) {
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view item = list.substr(0, end);
        if (!item.empty() && LowerAscii(item) == extension) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& types, std::string_view extension) {
    for (const std::string_view type : types) {
        if (type == extension) return true;
    }
    return false;
}

std::string TypeRuns(const std::string& extension) {
    return "files of the type " + extension + " run as programs";
}

}  // namespace

std::optional<std::string> RunRisk(OpeningSystem system, const std::filesystem::path& file,
                                   std::string_view firstBytes, std::string_view pathext) {
    const std::string extension = ExtensionOf(file);
    if (system == OpeningSystem::Windows) {
        if (extension.empty()) return std::nullopt;
        if (Listed(pathext.empty() ? UsualPathext : pathext, extension) || Among(WindowsAlsoRun, extension)) {
            return TypeRuns(extension);
        }
        return std::nullopt;
    }
    if (extension == ".desktop") return std::string("desktop entries run the command they name");
    if (firstBytes.starts_with("\177ELF")) return std::string("it is a program");
    if (firstBytes.starts_with("#!")) return std::string("it is a script that runs as a program");
    if (firstBytes.starts_with("MZ")) return std::string("it is a Windows program");
    if (!extension.empty() && Among(LinuxRun, extension)) return TypeRuns(extension);
    return std::nullopt;
}

std::optional<std::string> RunRiskOnThisSystem(const std::filesystem::path& file) {
#ifdef _WIN32
    const char* pathext = std::getenv("PATHEXT");
    return RunRisk(OpeningSystem::Windows, file, {}, pathext ? pathext : "");
#else
    std::array<char, 4> first{};
    std::ifstream in(file, std::ios::binary);
    in.read(first.data(), first.size());
    const auto count = static_cast<std::size_t>(in.gcount());
    return RunRisk(OpeningSystem::Linux, file, std::string_view(first.data(), count));
#endif
}

std::string RunRiskQuestion(std::string_view name, std::string_view reason) {
    return "Opening \"" + std::string(name) + "\" would run it as a program: " + std::string(reason) +
           ". A program from a package can change or delete your files and harm this computer.\n\n"
           "Run it only if you trust where the package came from. Open it anyway?";
}

}  // namespace zuv::app

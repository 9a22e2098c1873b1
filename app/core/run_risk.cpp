#include "app/core/run_risk.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "zuv/io/native_file_internal.h"

namespace zuv::app {

namespace {

// What Windows lists when PATHEXT is not set.
constexpr std::string_view UsualPathext = ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC";
// Types Windows runs (or lets run) when opened, PATHEXT or not.
constexpr std::array<std::string_view, 7> WindowsAlsoRun = {".lnk", ".scr", ".msi", ".ps1",
                                                            ".vbs", ".js",  ".hta"};
// Programs that a Windows association hands a file to, to run it or install it rather than show it.
// cmd.exe is not among them: the types it runs (.bat, .cmd) run themselves and PATHEXT lists them, and
// a type handed to it with a command of its own ("cmd /c copy %1 ...") does what that command says.
constexpr std::array<std::string_view, 27> WindowsRunners = {
    "wscript.exe", "cscript.exe", "mshta.exe", "msiexec.exe", "powershell.exe", "pwsh.exe",  "rundll32.exe",
    "regedit.exe", "reg.exe",     "control.exe", "mmc.exe",   "hh.exe",         "python.exe", "pythonw.exe",
    "py.exe",      "pyw.exe",     "perl.exe",  "wperl.exe",   "ruby.exe",       "rubyw.exe", "java.exe",
    "javaw.exe",   "javaws.exe",  "node.exe",  "bash.exe",    "wsl.exe",        "start.exe"};
// Shared MIME types that desktops run, or hand to a program that runs or installs what they name.
// Every type that is a kind of one of these (application/x-shellscript, text/x-python, application/
// x-perl... are kinds of application/x-executable) counts too, through FileTypeFacts::types.
constexpr std::array<std::string_view, 19> LinuxRunningTypes = {
    "application/x-executable",      "application/x-pie-executable", "application/x-sharedlib",
    "application/x-desktop",         "application/x-shellscript",    "application/x-ms-dos-executable",
    "application/x-msdownload",      "application/vnd.microsoft.portable-executable",
    "application/x-msi",             "application/x-ms-shortcut",    "application/x-bat",
    "application/x-java-archive",    "application/x-java-jnlp-file", "application/vnd.flatpak",
    "application/vnd.flatpak.ref",   "application/vnd.flatpak.repo", "application/vnd.appimage",
    "application/x-iso9660-appimage", "application/vnd.snap"};
// Extensions that desktops on Linux run, or hand to a program that runs them (a compatibility layer
// for Windows programs, Java, a shell), rather than show, whatever the database says.
constexpr std::array<std::string_view, 12> LinuxRun = {
    ".desktop", ".exe", ".com", ".bat", ".cmd", ".msi", ".scr", ".lnk", ".jar", ".appimage", ".sh", ".run"};

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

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
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string TypeRuns(const std::string& type) { return "files of the type " + type + " run as programs"; }

const char CannotBeTyped[] = "the system cannot tell its type, and so what opening it would do";

// The default verb's command runs the file itself ("%1" in the program's place), or the program it
// starts runs or installs what it is given.
bool WindowsVerbRuns(const FileTypeFacts& facts) {
    std::string_view command = facts.openCommand;
    command.remove_prefix(std::min(command.find_first_not_of(" \t"), command.size()));
    if (command.starts_with("%1") || command.starts_with("\"%1\"")) return true;
    const std::string program = LowerAscii(facts.openProgram);
    const std::size_t slash = program.find_last_of("\\/");
    return Among(WindowsRunners, slash == std::string::npos ? program : program.substr(slash + 1));
}

std::optional<std::string> WindowsRunRisk(const std::string& extension, const FileTypeFacts& facts) {
    if (!extension.empty() && (Listed(facts.pathext.empty() ? UsualPathext : std::string_view(facts.pathext),
                                      extension) ||
                               Among(WindowsAlsoRun, extension))) {
        return TypeRuns(extension);
    }
    if (!facts.typed) return std::string(CannotBeTyped);
    if (WindowsVerbRuns(facts)) return TypeRuns(extension);
    return std::nullopt;
}

std::optional<std::string> LinuxRunRisk(const std::string& extension, std::string_view firstBytes,
                                        const FileTypeFacts& facts) {
    if (firstBytes.starts_with("\177ELF")) return std::string("it is a program");
    if (firstBytes.starts_with("#!") || (firstBytes.starts_with(ByteOrderMark) &&
                                         firstBytes.substr(ByteOrderMark.size()).starts_with("#!"))) {
        return std::string("it is a script that runs as a program");
    }
    if (firstBytes.starts_with("MZ")) return std::string("it is a Windows program");
    if (!facts.typed) return std::string(CannotBeTyped);
    for (const std::string& type : facts.types) {
        if (Among(LinuxRunningTypes, type)) return TypeRuns(facts.types.front());
    }
    if (!extension.empty() && Among(LinuxRun, extension)) return TypeRuns(extension);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> RunRisk(const std::filesystem::path& file, std::string_view firstBytes,
                                   const FileTypeFacts& facts) {
    const std::string extension = ExtensionOf(file);
    // Windows goes by the type alone: it runs nothing for its content.
    if (facts.system == OpeningSystem::Windows) return WindowsRunRisk(extension, facts);
    return LinuxRunRisk(extension, firstBytes, facts);
}

std::string FirstBytesOf(const std::filesystem::path& file) {
    std::array<char, 8> first{};
    std::ifstream in(file, std::ios::binary);
    in.read(first.data(), first.size());
    return std::string(first.data(), static_cast<std::size_t>(in.gcount()));
}

std::string RunRiskQuestion(std::string_view name, std::string_view reason) {
    return "Opening \"" + std::string(name) + "\" may run it as a program: " + std::string(reason) +
           ". A program from a package can change or delete your files and harm this computer.\n\n"
           "Run it only if you trust where the package came from. Open it anyway?";
}

}  // namespace zuv::app

// Whether opening a file with the system's application would run it as a program, and the question
// that names the risk before it is opened. The face reads what its system's type database says of the
// file (FileTypeFacts); the decision is made here, the same for every face.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuv::app {

enum class OpeningSystem { Windows, Linux };

// What the system that opens the file says of its type.
struct FileTypeFacts {
    OpeningSystem system = OpeningSystem::Linux;
    // The system's database knew the file's type. A file it cannot type may open with anything.
    bool typed = false;
    // Linux: the shared MIME database's type of the file (by its name and its content), its aliases
    // and every type it is a kind of ("text/x-python3", "text/x-python", "application/x-executable",
    // "text/plain"...).
    std::vector<std::string> types;
    // Windows: the PATHEXT variable (";"-separated, any case; empty: the system's usual list), and
    // the command and the program of the type's default verb, as the association says them.
    std::string pathext;
    std::string openCommand;
    std::string openProgram;
};

// The reason (a short phrase: "files of the type .exe run as programs") when opening the file would
// run it, or launch what it names:
//   both:    a type the database cannot tell;
//   Windows: an extension that PATHEXT lists, or .lnk, .scr, .msi, .ps1, .vbs, .js or .hta; a type
//            whose default verb runs the file itself ("%1" as the program) or hands it to a program
//            that runs scripts or installs (wscript, mshta, msiexec, a shell...);
//   Linux:   a MIME type that runs or launches (application/x-executable and everything that is a kind
//            of it, application/x-desktop, application/vnd.flatpak.ref...); content that is a program
//            whatever its type (ELF, a "#!" script, also after a byte order mark, a Windows program
//            that a compatibility layer would run); or an extension that is run (.desktop .exe .com
//            .bat .cmd .msi .scr .lnk .jar .appimage .sh .run).
// `firstBytes` is the start of the file's content. Nullopt when opening it only shows it.
std::optional<std::string> RunRisk(const std::filesystem::path& file, std::string_view firstBytes,
                                   const FileTypeFacts& facts);

// The first bytes of `file` that RunRisk looks at; empty when it cannot be read.
std::string FirstBytesOf(const std::filesystem::path& file);

// The question: the name, the reason, the risk; the face asks it with No as the default answer.
std::string RunRiskQuestion(std::string_view name, std::string_view reason);

}  // namespace zuv::app

// Whether opening a file with the system's application would run it as a program, and the question
// that names the risk before it is opened.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zuv::app {

enum class OpeningSystem { Windows, Linux };

// The reason (a short phrase: "its type .exe runs as a program") when opening the file would run it:
//   Windows: an extension listed in `pathext` (the PATHEXT variable, ";"-separated, any case; the
//            system's usual list when empty), or .lnk, .scr, .msi, .ps1, .vbs, .js or .hta;
//   Linux:   a .desktop file, a file whose content is a program (ELF, a "#!" script, a Windows program
//            that a compatibility layer would run), or a type that is run (.exe .com .bat .cmd .msi .scr
//            .lnk .jar .appimage .sh .run).
// `firstBytes` is the start of the file's content. Nullopt when opening it shows it.
std::optional<std::string> RunRisk(OpeningSystem system, const std::filesystem::path& file,
                                   std::string_view firstBytes, std::string_view pathext = {});

// This system, its PATHEXT and the file's first bytes read from disk.
std::optional<std::string> RunRiskOnThisSystem(const std::filesystem::path& file);

// The question: the name, the reason, the risk; the face asks it with No as the default answer.
std::string RunRiskQuestion(std::string_view name, std::string_view reason);

}  // namespace zuv::app

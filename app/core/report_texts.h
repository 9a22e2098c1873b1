// What the window says of the things it works on: a failure with the package and the stored file it
// concerns, a file that is no package, the end of an unpack, a filter that is not a valid pattern, and
// the question of a close during an unpack. Every face shows these texts as they stand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zuv::app {

// What a failure concerns: the package (empty for none) and the stored file, as stored, where there is one.
struct FailureSubject {
    std::filesystem::path package;
    std::optional<std::string> storedName;
};

// The failure box's text: "PACKAGE: STORED FILE: Message." with the package's full path and the stored
// name as the grid shows it, each only where the subject has one; the message after FailureText's rule.
std::string FailureReport(const FailureSubject& subject, std::string_view message);

// The box for a file opened or dropped as a package whose signature is not a package's.
std::string NotAPackageText(const std::filesystem::path& file);
// The box for a dropped file whose name does not end in ".zuv": it is not opened.
std::string NotAPackageNameText(const std::filesystem::path& file);

// The status bar after an unpack that wrote every file it was asked for: "N files unpacked into FOLDER".
std::string UnpackedText(std::int64_t files, const std::filesystem::path& folder);
// The status bar's button (or link) that shows that folder in the system's file manager.
inline constexpr char ShowFolderCaption[] = "Show folder";

// The status bar while the filter's text is a pattern that is not valid; every row is shown.
std::string InvalidPatternText(std::string_view pattern, std::int32_t storedFiles);

// The question when the window is closed while an unpack runs (Yes stops it and closes the window).
inline constexpr char StopAndCloseQuestion[] = "Stop unpacking and close?";

}  // namespace zuv::app

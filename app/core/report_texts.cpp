/*
 * Builds the window's message texts from paths and counts; paths go through PathText, and Quoted
 * wraps a file's path in double quotes for the boxes.
 */
#include "app/core/report_texts.h"

#include "app/core/failure_text.h"
#include "zuv/io/ansi_text.h"
#include "zuv/io/native_file_internal.h"

namespace zuv::app {

namespace {

std::string Quoted(const std::filesystem::path& file) { return "\"" + zuv::native::PathText(file) + "\""; }

}  // namespace

std::string FailureReport(const FailureSubject& subject, std::string_view message) {
    std::string text;
    // Each prefix is added only when the subject has it: package "/p/a.zuv" and stored name
    // "x.txt" give "/p/a.zuv: x.txt: " before the message.
    if (!subject.package.empty()) text += zuv::native::PathText(subject.package) + ": ";
    // The stored name is converted from ANSI to UTF-8 first.
    if (subject.storedName) text += zuv::AnsiToUtf8(*subject.storedName) + ": ";
    return text + FailureText(message);
}

std::string NotAPackageText(const std::filesystem::path& file) {
    return "The file " + Quoted(file) + " is not a ZUV package.";
}

std::string NotAPackageNameText(const std::filesystem::path& file) {
    return "The file " + Quoted(file) + " is not a ZUV package: only files ending in \".zuv\" open.";
}

std::string UnpackedText(std::int64_t files, const std::filesystem::path& folder) {
    // Only exactly 1 takes the singular, so 0 reads "0 files unpacked into ...".
    return std::to_string(files) + (files == 1 ? " file" : " files") + " unpacked into " +
           zuv::native::PathText(folder);
}

std::string InvalidPatternText(std::string_view pattern, std::int32_t storedFiles) {
    return "\"" + std::string(pattern) + "\" is not a valid pattern: all " + std::to_string(storedFiles) +
           (storedFiles == 1 ? " stored file shown" : " stored files shown");
}

}  // namespace zuv::app

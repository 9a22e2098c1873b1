/*
 * Builds every failure the library throws: each builder puts a fixed text, or a text made from a
 * path and the system's reason, into an Error with its kind. Path texts get the system's reason
 * with each "%1" place filled by the path.
 */
#include "zuv/common/errors.h"

#include <string_view>

namespace zuv {

// The detail starts empty and is set only through WithDetail.
Error::Error(ErrorKind kind, const std::string& message, int ioCode)
    : std::runtime_error(message), kind_(kind), ioCode_(ioCode) {}

static std::string IoMessage(int code) {
    switch (code) {
        case io_code::FileNotFound: return "File not found";
        case io_code::InvalidFilename: return "Invalid filename";
        case io_code::TooManyOpenFiles: return "Too many open files";
        case io_code::AccessDenied: return "File access denied";
        case io_code::ReadBeyondEnd: return "Read beyond end of file";
        case io_code::DiskFull: return "Disk full";
        case io_code::InvalidNumericInput: return "Invalid numeric input";
        // Codes without a text of their own, such as 131, read "I/O error 131".
        default: return "I/O error " + std::to_string(code);
    }
}

Error IoError(int code) { return Error(ErrorKind::Io, IoMessage(code), code); }

// For head "Cannot open file" and path p this gives: Cannot open file "p". followed by the
// system's reason about p.
static std::string WithPathAndReason(std::string_view head, const std::string& fullPath, int osError) {
    std::string text(head);
    text += " \"";
    text += fullPath;
    text += "\". ";
    text += SystemErrorText(osError, fullPath);
    return text;
}

Error CannotOpenFile(const std::string& fullPath, int osError) {
    return Error(ErrorKind::CannotOpenFile, WithPathAndReason("Cannot open file", fullPath, osError));
}

Error CannotCreateFile(const std::string& fullPath, int osError) {
    return Error(ErrorKind::CannotCreateFile, WithPathAndReason("Cannot create file", fullPath, osError));
}

Error StreamReadError() { return Error(ErrorKind::StreamRead, "Stream read error"); }
Error StreamWriteError() { return Error(ErrorKind::StreamWrite, "Stream write error"); }
// The text is the single word "Error"; the kind tells it apart.
Error InflateError() { return Error(ErrorKind::Inflate, "Error"); }
Error RangeCheckError() { return Error(ErrorKind::RangeCheck, "Range check error"); }
Error OutOfMemoryError() { return Error(ErrorKind::OutOfMemory, "Out of memory"); }

Error UnsafePackageFolderError(const std::string& packageFileName) {
    return Error(ErrorKind::UnsafePackageFolder,
                 "The package \"" + packageFileName + "\" cannot be unpacked: its folder would lie outside the destination folder");
}

Error UnholdablePackageFolderError(const std::string& packageFileName, const std::string& folderName) {
    return Error(ErrorKind::UnholdablePackageFolder,
                 "The package \"" + packageFileName + "\" cannot be unpacked: Windows cannot hold a folder named \"" +
                     folderName + "\"");
}

std::string PathAndReason(const std::string& path, int osError) {
    return "\"" + path + "\": " + SystemErrorText(osError, path);
}

std::string SystemErrorText(int osError, std::string_view subject) {
    return FillSystemTextPlaces(SystemErrorText(osError), subject);
}

std::string FillSystemTextPlaces(std::string text, std::string_view subject) {
    constexpr std::string_view place = "%1";
    // The next search starts after the inserted subject, so a "%1" inside the subject is never
    // replaced again; "%1 is not a valid Win32 application" with subject "a.exe" becomes "a.exe is
    // not a valid Win32 application".
    for (std::size_t at = text.find(place); at != std::string::npos; at = text.find(place, at + subject.size())) {
        text.replace(at, place.size(), subject);
    }
    return text;
}

}  // namespace zuv

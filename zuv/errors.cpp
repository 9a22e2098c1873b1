/*
 * Builds the library's Error values, each pairing an ErrorKind with a fixed message. I/O errors
 * also carry their numeric code. IoCodeFromErrno turns a POSIX errno into such a code and
 * IoMessage turns the code into text, so an I/O failure's message depends only on its code. Open
 * and create failures instead carry the full path and the system's reason for the failure.
 */
#include "zuv/errors.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace zuv {

Error::Error(ErrorKind kind, const std::string& message, int ioCode)
    : std::runtime_error(message), kind_(kind), ioCode_(ioCode) {}

// A code with no case here gives "I/O error " followed by its number.
static std::string IoMessage(int code) {
    switch (code) {
        case io_code::FileNotFound: return "File not found";
        case io_code::InvalidFilename: return "Invalid filename";
        case io_code::TooManyOpenFiles: return "Too many open files";
        case io_code::AccessDenied: return "File access denied";
        case io_code::ReadBeyondEnd: return "Read beyond end of file";
        case io_code::DiskFull: return "Disk full";
        case io_code::InvalidNumericInput: return "Invalid numeric input";
        default: return "I/O error " + std::to_string(code);
    }
}

Error IoError(int code) { return Error(ErrorKind::Io, IoMessage(code), code); }

// The result reads, for example, Cannot open file "/a/b.pkg". followed by the system's reason.
// That reason comes from SystemErrorText, already stripped of its own trailing period.
static std::string WithPathAndReason(std::string_view head, const std::string& fullPath, int osError) {
    std::string text(head);
    text += " \"";
    text += fullPath;
    text += "\". ";
    text += SystemErrorText(osError);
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
Error InflateError() { return Error(ErrorKind::Inflate, "Error"); }
Error RangeCheckError() { return Error(ErrorKind::RangeCheck, "Range check error"); }
Error OutOfMemoryError() { return Error(ErrorKind::OutOfMemory, "Out of memory"); }

// Trailing periods, spaces, tabs and line breaks are trimmed so the reason can end a sentence the
// caller writes. A text made only of these characters becomes empty.
std::string SystemErrorText(int osError) {
    std::string text = std::strerror(osError);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n' ||
                             text.back() == '\r' || text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

// Several errnos fold into one code. A missing path component and a name that is too long both
// become InvalidFilename. A folder, EACCES and EPERM all become AccessDenied.
int IoCodeFromErrno(int osError) {
    switch (osError) {
        case ENOENT: return io_code::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG: return io_code::InvalidFilename;
        case EMFILE:
        case ENFILE: return io_code::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR: return io_code::AccessDenied;
        case ENOSPC: return io_code::DiskFull;
        // The rest keep codes of the same meaning from the original platform's table, so that a raw
        // errno can never be mistaken for one of the codes above.
        case EIO: return 30;                      // read fault
        case EBUSY:
        case ETXTBSY: return 32;                  // the file is in use
        case ENXIO:
        case ENODEV: return 21;                   // the device is not ready
        case ELOOP: return 1921;                  // the name cannot be resolved
        case EINVAL: return 87;                   // a parameter is not valid
        default: return 31;                       // a device does not work

    }
}

}  // namespace zuv

// The failures of the package library.
//
// Every failure is a zuv::Error whose what() is the exact text the user sees, so that every program that
// shows it shows the same words. The texts live in errors.cpp and nowhere else.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace zuv {

enum class ErrorKind {
    Io,                 // an I/O error with a numeric code ("File not found", "I/O error 131", ...)
    CannotOpenFile,     // "Cannot open file "%s". %s"
    CannotCreateFile,   // "Cannot create file "%s". %s"
    StreamRead,         // "Stream read error"
    StreamWrite,        // "Stream write error"
    Inflate,            // "Error": zlib refused the stored stream
    OutOfMemoryStream,  // "Out of memory while expanding memory stream"
    RangeCheck,         // "Range check error"
    OutOfMemory,        // "Out of memory"
    UnsafePackageFolder,  // the package's folder name would leave the destination folder
    UnholdablePackageFolder,  // the package's folder name is one that Windows cannot hold
};

// I/O codes of the package reader: Windows error codes, on every system, so that the same situation
// gives the same code and message everywhere; native_file_posix.cpp maps errno onto them.
namespace io_code {
inline constexpr int FileNotFound = 2;
inline constexpr int InvalidFilename = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int ReadBeyondEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int InvalidNumericInput = 106;
inline constexpr int NegativeSeek = 131;
}  // namespace io_code

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message, int ioCode = 0);

    ErrorKind kind() const noexcept { return kind_; }
    // The I/O code for ErrorKind::Io, otherwise 0.
    int ioCode() const noexcept { return ioCode_; }

    // What lies behind the message, for a program that can show more than the message itself: the
    // path and the system's reason ("\"out/data/a.bin\": No space left on device"). Empty when the
    // message says it all.
    const std::string& detail() const noexcept { return detail_; }
    Error& WithDetail(std::string detail) {
        detail_ = std::move(detail);
        return *this;
    }

private:
    ErrorKind kind_;
    int ioCode_;
    std::string detail_;
};

// Builders: the only places that know the message texts. Each returns the failure for the caller to
// throw; none throws itself.
Error IoError(int code);
Error CannotOpenFile(const std::string& fullPath, int osError);
Error CannotCreateFile(const std::string& fullPath, int osError);
Error StreamReadError();
Error StreamWriteError();
Error InflateError();
Error RangeCheckError();
Error OutOfMemoryError();
Error UnsafePackageFolderError(const std::string& packageFileName);
Error UnholdablePackageFolderError(const std::string& packageFileName, const std::string& folderName);

// "\"<path>\": <the system's reason>", the usual form of a detail.
std::string PathAndReason(const std::string& path, int osError);

// The system's own description of an OS error, without a trailing full stop or white space.
std::string SystemErrorText(int osError);
// The same about `subject` (a path): Windows' texts leave places for it ("%1 is not a valid Win32
// application"), which FillSystemTextPlaces fills.
std::string SystemErrorText(int osError, std::string_view subject);
// `text` with each "%1" replaced by `subject`.
std::string FillSystemTextPlaces(std::string text, std::string_view subject);

}  // namespace zuv

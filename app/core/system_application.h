// The failure a face throws when the system has no application to open a taken-out file with, so
// that every face shows the same text.
#pragma once

#include <filesystem>
#include <string>

#include "zuv/common/errors.h"
#include "zuv/io/native_file_internal.h"

namespace zuv::app {

inline zuv::Error OpenFailure(const std::filesystem::path& file, const std::string& reason) {
    return zuv::Error(zuv::ErrorKind::CannotOpenFile, "Cannot open file \"" + zuv::native::PathText(file) + "\". " + reason);
}

inline zuv::Error NoApplicationFailure(const std::filesystem::path& file) {
    return OpenFailure(file, "No application is set to open files of this type");
}

// The failure of an opener that ended with `status` (xdg-open's exit status: 1 a wrong command line,
// 2 no such file, 3 a tool it needs is missing, 4 the opening failed, which in practice means that no
// application is set for the type).
inline zuv::Error OpenerFailure(const std::filesystem::path& file, int status) {
    switch (status) {
        case 2: return OpenFailure(file, "The file does not exist");
        case 3: return OpenFailure(file, "A program that opening it needs is not installed");
        case 4: return NoApplicationFailure(file);
        default: return OpenFailure(file, "The opener ended with status " + std::to_string(status));
    }
}

}  // namespace zuv::app

// The failure a face throws when the system has no application to open a taken-out file with, so
// that every face shows the same text.
#pragma once

#include <filesystem>

#include "zuv/common/errors.h"
#include "zuv/io/native_file_internal.h"

namespace zuv::app {

inline zuv::Error NoApplicationFailure(const std::filesystem::path& file) {
    return zuv::Error(zuv::ErrorKind::CannotOpenFile,
                      "Cannot open file \"" + zuv::native::PathText(file) +
                          "\". No application is set to open files of this type");
}

}  // namespace zuv::app

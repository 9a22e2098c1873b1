// What the shared MIME database says of a file, through QMimeDatabase, for the core's decision before
// the file is opened (app/core/run_risk.h).
#pragma once

#include <filesystem>

#include "app/core/run_risk.h"

namespace zuv::app {

FileTypeFacts MimeTypeFacts(const std::filesystem::path& file);

}  // namespace zuv::app

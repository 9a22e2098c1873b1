// What Windows says of a file's type, through PATHEXT and the file associations (AssocQueryString),
// for the core's decision before the file is opened (app/core/run_risk.h).
#pragma once

#include <filesystem>

#include "app/core/run_risk.h"

namespace zuv::app {

FileTypeFacts AssociationTypeFacts(const std::filesystem::path& file);

}  // namespace zuv::app

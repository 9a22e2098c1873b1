// File names pass between Qt (UTF-16 strings) and the engine (std::filesystem paths) only here.
#pragma once

#include <QString>
#include <filesystem>

namespace zuv::app {

std::filesystem::path ToPath(const QString& fileName);
QString FromPath(const std::filesystem::path& path);

}  // namespace zuv::app

// The system's application for a file, and its file manager for a folder, on Qt.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

class QObject;

namespace zuv::app {

// Opens `file` with the system's application for its type and returns at once. On Linux xdg-open
// opens it, and an exit status other than 0 comes back later through `failed` with the failure's text
// (OpenerFailure); elsewhere Qt's desktop services open it, and a refusal throws NoApplicationFailure.
// `failed` is called only while `owner` lives.
void OpenWithSystemOpener(QObject* owner, const std::filesystem::path& file,
                          const std::function<void(const std::string& failure)>& failed);

// Shows `folder` in the system's file manager; throws when the system refuses.
void ShowInFileManager(const std::filesystem::path& folder);

}  // namespace zuv::app

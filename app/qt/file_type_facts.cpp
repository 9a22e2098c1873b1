#include "app/qt/file_type_facts.h"

#include <QMimeDatabase>
#include <QMimeType>

#include "app/qt/native_path.h"

namespace zuv::app {

FileTypeFacts MimeTypeFacts(const std::filesystem::path& file) {
    FileTypeFacts facts;
    facts.system = OpeningSystem::Linux;
    // By name and content, as the desktop that opens the file types it: a desktop entry without its
    // extension is still one.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(FromPath(file), QMimeDatabase::MatchDefault);
    // The default type (application/octet-stream) is what the database gives a file it cannot type.
    facts.typed = type.isValid() && !type.isDefault();
    if (!facts.typed) return facts;
    const auto add = [&facts](const QString& name) { facts.types.push_back(name.toStdString()); };
    add(type.name());
    for (const QString& alias : type.aliases()) add(alias);
    for (const QString& ancestor : type.allAncestors()) add(ancestor);
    return facts;
}

}  // namespace zuv::app

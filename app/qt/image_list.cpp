#include "app/qt/image_list.h"

namespace zuv::app {

ImageList::ImageList(const QStringList& resources, QObject* parent) : QObject(parent) {
    for (const QString& resource : resources) images_.push_back(QPixmap(resource));
}

}  // namespace zuv::app

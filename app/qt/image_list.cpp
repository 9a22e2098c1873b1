/*
 * Loads each picture and its larger sizes from resource files named after it, into two parallel
 * lists indexed alike.
 */
#include "app/qt/image_list.h"

namespace zuv::app {

ImageList::ImageList(const QStringList& resources, QObject* parent) : QObject(parent) {
    for (const QString& resource : resources) {
        images_.push_back(QPixmap(resource));
        QVector<QPixmap> sizes;
        QString stem = resource;
        // For example, ":/p/a.png" becomes ":/p/a", which then gives ":/p/a_24.png" and the other
        // sizes.
        stem.chop(4);  // ".png"
        for (const int size : {24, 32, 48}) sizes.push_back(QPixmap(stem + QLatin1Char('_') + QString::number(size) + QStringLiteral(".png")));
        larger_.push_back(sizes);
    }
}

void ImageList::AddTo(QIcon& icon, int index, QIcon::Mode mode) const {
    icon.addPixmap(Image(index), mode);
    for (const QPixmap& size : larger_.value(index)) icon.addPixmap(size, mode);
}

}  // namespace zuv::app

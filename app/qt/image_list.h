// A list of 16 x 16 pictures for the tool bar's buttons, picked by index.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <QVector>

namespace zuv::app {

class ImageList : public QObject {
    Q_OBJECT
public:
    // Loads each of `resources` (file names in the program's resources) in order.
    ImageList(const QStringList& resources, QObject* parent);

    QPixmap Image(int index) const { return images_.value(index); }
    int Count() const { return static_cast<int>(images_.size()); }

private:
    QVector<QPixmap> images_;
};

}  // namespace zuv::app

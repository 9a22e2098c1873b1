// A list of pictures for the tool bar's buttons, picked by index: each at 16 x 16, and at 24, 32 and 48
// pixels for scaled screens.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <QVector>

namespace zuv::app {

class ImageList : public QObject {
    Q_OBJECT
public:
    // Loads each of `resources` (the 16-pixel files in the program's resources, "NAME.png") in order,
    // with their larger sizes "NAME_24.png", "NAME_32.png" and "NAME_48.png".
    ImageList(const QStringList& resources, QObject* parent);

    QPixmap Image(int index) const { return images_.value(index); }
    // Adds every size of picture `index` to `icon` for `mode`.
    void AddTo(QIcon& icon, int index, QIcon::Mode mode) const;
    int Count() const { return static_cast<int>(images_.size()); }

private:
    QVector<QPixmap> images_;
    QVector<QVector<QPixmap>> larger_;
};

}  // namespace zuv::app

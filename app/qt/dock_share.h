// Keeps a dock's share of its window's width: the share the user gives it by dragging its border stays
// when the window is resized, maximized and restored, so that the pane grows with the window and the
// grid keeps its part.
#pragma once

#include <QObject>

class QDockWidget;
class QMainWindow;

namespace zuv::app {

class DockShare : public QObject {
public:
    // Starts with `share` (0 to 1) of the window's width.
    DockShare(QMainWindow& window, QDockWidget& dock, double share);

    double Share() const { return share_; }
    // Gives the dock its share of the window's present width.
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow& window_;
    QDockWidget& dock_;
    double share_;
    // The window width the share was last applied at: a dock resized at another width is the layout
    // following the window, not the user.
    int appliedAt_ = -1;
};

}  // namespace zuv::app

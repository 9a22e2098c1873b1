/*
 * Keeps a dock at a fixed fraction of its window's width by watching events on both. A window
 * resize or the dock being shown queues Apply, which sizes the dock and records the window width
 * it used. A dock resize while the window still has that width is taken as the user's drag and
 * becomes the new share.
 */
#include "app/qt/dock_share.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <cmath>

namespace zuv::app {

DockShare::DockShare(QMainWindow& window, QDockWidget& dock, double share)
    : QObject(&window), window_(window), dock_(dock), share_(share) {
    window.installEventFilter(this);
    dock.installEventFilter(this);
}

void DockShare::Apply() {
    // A hidden dock or a window with no width leaves both the dock and appliedAt_ unchanged.
    if (!dock_.isVisible() || window_.width() <= 0) return;
    appliedAt_ = window_.width();
    window_.resizeDocks({&dock_}, {static_cast<int>(std::lround(share_ * window_.width()))}, Qt::Horizontal);
}

bool DockShare::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize) {
        // Once the window's layout has followed the new size.
        QMetaObject::invokeMethod(this, [this] { Apply(); }, Qt::QueuedConnection);
    } else if (watched == &dock_ && event->type() == QEvent::Show) {
        QMetaObject::invokeMethod(this, [this] { Apply(); }, Qt::QueuedConnection);
    } else if (watched == &dock_ && event->type() == QEvent::Resize && dock_.isVisible() &&
               window_.width() == appliedAt_ && window_.width() > 0) {
        // For example, a 300-pixel dock in a 1000-pixel window gives a share of 0.3, which Apply
        // turns into 360 pixels once the window is 1200 wide.
        share_ = static_cast<double>(dock_.width()) / window_.width();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zuv::app

/*
 * Keeps the designed frame where the free area holds it, else shrinks it to fit and centres it.
 */
#include "app/qt/screen_fit.h"

#include <QtGlobal>

namespace zuv::app {

QRect FitOnScreen(const QRect& designed, const QRect& available) {
    if (available.isEmpty() || available.contains(designed)) return designed;
    // Each side is capped on its own, e.g. 1600 × 1000 within 1280 × 1024 becomes 1280 × 1000.
    QRect fitted(QPoint(), designed.size().boundedTo(available.size()));
    fitted.moveCenter(available.center());
    return fitted;
}

}  // namespace zuv::app

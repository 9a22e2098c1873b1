// Where the window opens: at the design's place and size where the screen holds them, else within the
// screen's free area and centred on it (a small screen, or a scale of 200 percent that halves it).
#pragma once

#include <QRect>

namespace zuv::app {

// The outer frame to open with, for the design's `designed` frame on a screen whose free area is
// `available`.
QRect FitOnScreen(const QRect& designed, const QRect& available);

}  // namespace zuv::app

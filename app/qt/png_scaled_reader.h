// A PNG decoded at the size the preview shows it, with libpng. PNG rows are one deflate stream, each
// filtered against the one before, so every row is inflated whatever the size shown; but only the rows
// and columns that the shown picture samples are kept, and the stream's Adler-32 (a second checksum
// over every inflated byte, beside the chunks' CRCs) is not computed. Qt's own reader does neither,
// and takes more than twice as long for a 16,384 × 16,384 picture.
#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <optional>
#include <span>

namespace zuv::app {

// The picture in `data` at `shown` (its own size, or smaller with the same proportions), as 8-bit
// RGBA. Nullopt when libpng refuses the data or the picture is interlaced: Qt's reader decides then.
// Holds at most the shown picture sampled at twice its size on each side, and never more than
// 64 MiB of it.
std::optional<QImage> ReadPngScaled(std::span<const std::byte> data, QSize shown);

}  // namespace zuv::app

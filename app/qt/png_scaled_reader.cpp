#include "app/qt/png_scaled_reader.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zuv::app {

namespace {

// The shown picture is sampled at up to this many times its size on each side, then scaled down
// smoothly: fine lines and text stay legible without keeping the whole picture.
constexpr int Oversampling = 4;
constexpr std::int64_t SampledPixelsLimit = (std::int64_t{64} << 20) / 4;

struct Source {
    std::span<const std::byte> data;
    std::size_t at = 0;
};

void ReadFromSpan(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->data.size() - source->at) png_error(png, "Read beyond end of data");
    std::memcpy(out, source->data.data() + source->at, count);
    source->at += count;
}

// A refusal is the caller's to tell (Qt's reader decides then), so libpng prints nothing of it; nor of
// warnings (an unknown chunk, a doubtful profile), which change nothing that is shown.
[[noreturn]] void Refuse(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Of `source` rows (or columns), the one at the middle of sampled row `index` out of `sampled`.
int SourceIndex(int index, int source, int sampled) {
    return static_cast<int>((std::int64_t{2} * index + 1) * source / (std::int64_t{2} * sampled));
}

// The decoding itself. Everything it fills lives in the caller, so that libpng's jump back on a failure
// passes no destructor.
bool DecodeSampled(png_structp png, png_infop info, QSize& shown, QImage& sampled, std::vector<png_byte>& row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return false;
    // Every colour type and depth as 8-bit RGBA: palettes and transparency expanded, 16 bits cut to 8.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const auto width = static_cast<int>(png_get_image_width(png, info));
    const auto height = static_cast<int>(png_get_image_height(png, info));
    if (width <= 0 || height <= 0 || png_get_rowbytes(png, info) != std::size_t(width) * 4) return false;
    if (!shown.isValid() || shown.width() > width || shown.height() > height) shown = QSize(width, height);
    int factor = Oversampling;
    while (factor > 1 && std::int64_t{shown.width()} * factor * shown.height() * factor > SampledPixelsLimit) --factor;
    const int sampledWidth = std::min(width, shown.width() * factor);
    const int sampledHeight = std::min(height, shown.height() * factor);
    sampled = QImage(sampledWidth, sampledHeight, QImage::Format_RGBA8888);
    if (sampled.isNull()) return false;
    row.resize(std::size_t(width) * 4);
    int next = 0;
    for (int y = 0; y < height; ++y) {
        const bool kept = next < sampledHeight && y == SourceIndex(next, height, sampledHeight);
        if (kept && sampledWidth == width) {
            png_read_row(png, sampled.scanLine(next++), nullptr);
            continue;
        }
        png_read_row(png, row.data(), nullptr);
        if (!kept) continue;
        uchar* line = sampled.scanLine(next++);
        for (int x = 0; x < sampledWidth; ++x) {
            std::memcpy(line + 4 * x, row.data() + 4 * std::size_t(SourceIndex(x, width, sampledWidth)), 4);
        }
    }
    // The chunks after the rows are read too, so that a file cut short there is refused as Qt refuses it.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::optional<QImage> ReadPngScaled(std::span<const std::byte> data, QSize shown) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, IgnoreWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    Source source{data};
    QImage sampled;
    std::vector<png_byte> row;
    bool decoded = false;
    if (info) {
        png_set_read_fn(png, &source, ReadFromSpan);
        decoded = DecodeSampled(png, info, shown, sampled, row);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded) return std::nullopt;
    if (sampled.size() == shown) return sampled;
    return sampled.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace zuv::app

#include "app/qt/png_scaled_reader.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace zuv::app {

namespace {

// The shown picture is sampled at up to this many times its size on each side, then scaled down
// smoothly, so that edges stay smooth without keeping the whole picture. Sampled pixels are converted
// one by one, so more of them would show in the time until the picture is shown.
constexpr int Oversampling = 2;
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

// How the rows of a picture hold its pixels, as stored: libpng's own conversions would run over every
// pixel of every row, kept or not, so each kept pixel is converted here instead.
struct Layout {
    int colorType = 0;
    int depth = 8;  // bits per sample
    int channels = 1;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    std::optional<png_color_16> transparent;  // the one colour that tRNS makes transparent
};

Layout LayoutOf(png_structp png, png_infop info) {
    Layout layout;
    layout.colorType = png_get_color_type(png, info);
    layout.depth = png_get_bit_depth(png, info);
    layout.channels = png_get_channels(png, info);
    png_colorp palette = nullptr;
    int colors = 0;
    if (png_get_PLTE(png, info, &palette, &colors) & PNG_INFO_PLTE) layout.palette.assign(palette, palette + colors);
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_color_16p colour = nullptr;
    if (png_get_tRNS(png, info, &alpha, &alphas, &colour) & PNG_INFO_tRNS) {
        if (layout.colorType == PNG_COLOR_TYPE_PALETTE && alpha) layout.paletteAlpha.assign(alpha, alpha + alphas);
        else if (colour) layout.transparent = *colour;
    }
    return layout;
}

// Pixel `x` of a stored row as 8-bit RGBA.
void ConvertPixel(const Layout& layout, const png_byte* row, int x, uchar* out) {
    const auto sample = [&](int channel) -> unsigned {
        const std::size_t index = std::size_t(x) * layout.channels + channel;
        if (layout.depth == 16) return unsigned(row[2 * index]) << 8 | row[2 * index + 1];
        if (layout.depth == 8) return row[index];
        const std::size_t bit = index * layout.depth;  // one channel below 8 bits
        return (row[bit / 8] >> (8 - layout.depth - bit % 8)) & ((1u << layout.depth) - 1);
    };
    const auto eightBits = [&](unsigned value) -> uchar {
        if (layout.depth == 16) return uchar(value >> 8);
        return uchar(layout.depth == 8 ? value : value * 255 / ((1u << layout.depth) - 1));
    };
    switch (layout.colorType) {
    case PNG_COLOR_TYPE_PALETTE: {
        const unsigned index = sample(0);
        const png_color colour = index < layout.palette.size() ? layout.palette[index] : png_color{0, 0, 0};
        out[0] = colour.red, out[1] = colour.green, out[2] = colour.blue;
        out[3] = index < layout.paletteAlpha.size() ? layout.paletteAlpha[index] : 255;
        return;
    }
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const unsigned grey = sample(0);
        out[0] = out[1] = out[2] = eightBits(grey);
        if (layout.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) out[3] = eightBits(sample(1));
        else out[3] = layout.transparent && layout.transparent->gray == grey ? 0 : 255;
        return;
    }
    default: {
        const unsigned red = sample(0), green = sample(1), blue = sample(2);
        out[0] = eightBits(red), out[1] = eightBits(green), out[2] = eightBits(blue);
        if (layout.colorType == PNG_COLOR_TYPE_RGB_ALPHA) out[3] = eightBits(sample(3));
        else out[3] = layout.transparent && layout.transparent->red == red && layout.transparent->green == green &&
                              layout.transparent->blue == blue ? 0 : 255;
    }
    }
}

// The decoding itself. Everything it fills lives in the caller, so that libpng's jump back on a failure
// passes no destructor.
bool DecodeSampled(png_structp png, png_infop info, QSize& shown, QImage& sampled, std::vector<png_byte>& row,
                   std::vector<int>& columns, Layout& layout) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return false;
    layout = LayoutOf(png, info);
    const auto width = static_cast<int>(png_get_image_width(png, info));
    const auto height = static_cast<int>(png_get_image_height(png, info));
    if (width <= 0 || height <= 0) return false;
    if (!shown.isValid() || shown.width() > width || shown.height() > height) shown = QSize(width, height);
    int factor = Oversampling;
    while (factor > 1 && std::int64_t{shown.width()} * factor * shown.height() * factor > SampledPixelsLimit) --factor;
    const int sampledWidth = std::min(width, shown.width() * factor);
    const int sampledHeight = std::min(height, shown.height() * factor);
    sampled = QImage(sampledWidth, sampledHeight, QImage::Format_RGBA8888);
    if (sampled.isNull()) return false;
    row.resize(png_get_rowbytes(png, info));
    columns.resize(std::size_t(sampledWidth));
    for (int x = 0; x < sampledWidth; ++x) columns[std::size_t(x)] = SourceIndex(x, width, sampledWidth);
    int next = 0;
    for (int y = 0; y < height; ++y) {
        const bool kept = next < sampledHeight && y == SourceIndex(next, height, sampledHeight);
        // A row that is not kept is inflated and unfiltered, and copied nowhere.
        png_read_row(png, kept ? row.data() : nullptr, nullptr);
        if (!kept) continue;
        uchar* line = sampled.scanLine(next++);
        for (int x = 0; x < sampledWidth; ++x) ConvertPixel(layout, row.data(), columns[std::size_t(x)], line + 4 * x);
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
    std::vector<int> columns;  // the stored column of each sampled one
    Layout layout;
    bool decoded = false;
    if (info) {
        png_set_read_fn(png, &source, ReadFromSpan);
        decoded = DecodeSampled(png, info, shown, sampled, row, columns, layout);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded) return std::nullopt;
    if (sampled.size() == shown) return sampled;
    return sampled.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace zuv::app

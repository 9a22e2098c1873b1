// The floor of a PNG preview: libpng alone reading every row of a PNG file into one row's buffer,
// which is what any decoder must do however small it shows the picture (PNG rows are one deflate
// stream and are filtered against the row above, so none can be skipped). Beside it, Qt's reader
// decoding the same bytes at a scaled size, as the preview does. window_bench.py reports both.
//
//   zuv_png_decode_floor FILE.png [WIDTH HEIGHT]   prints one line of JSON: seconds of each
#include <png.h>

#include <QByteArray>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Source {
    const std::vector<unsigned char>* bytes;
    std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->at + count > source->bytes->size()) png_error(png, "read past the end");
    std::copy_n(source->bytes->data() + source->at, count, out);
    source->at += count;
}

// Every row inflated and unfiltered into one buffer; returns the rows read.
std::uint32_t ReadAllRows(const std::vector<unsigned char>& bytes, bool checkAdler) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!png || !info) throw std::runtime_error("libpng: no memory");
    Source source{&bytes};
    std::uint32_t height = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("libpng failed");
    }
    png_set_user_limits(png, 1u << 20, 1u << 20);
    if (!checkAdler) png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_info(png, info);
    height = png_get_image_height(png, info);
    std::vector<unsigned char> row(png_get_rowbytes(png, info));
    for (std::uint32_t y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return height;
}

double Seconds(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: zuv_png_decode_floor FILE.png [WIDTH HEIGHT]\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const QSize shown = argc == 4 ? QSize(std::atoi(argv[2]), std::atoi(argv[3])) : QSize(600, 600);

    QElapsedTimer clock;
    clock.start();
    const std::uint32_t rows = ReadAllRows(bytes, true);
    const double libpng = Seconds(clock);
    clock.restart();
    ReadAllRows(bytes, false);
    const double unchecked = Seconds(clock);

    QImageReader::setAllocationLimit(1024);
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(reader.size().scaled(shown, Qt::KeepAspectRatio));
    clock.restart();
    const QImage image = reader.read();
    const double qt = Seconds(clock);
    std::printf("{\"rows\": %u, \"libpng_all_rows_s\": %.4f, \"libpng_without_adler32_s\": %.4f, \"qt_scaled_s\": %.4f, \"qt_size\": \"%dx%d\"}\n", rows,
                libpng, unchecked, qt, image.width(), image.height());
    return image.isNull() ? 1 : 0;
}

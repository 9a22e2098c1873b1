// Draws the window's pictures: the three tool bar images and their grey forms at 16, 24, 32 and 48
// pixels (the larger for screens of 150, 200 and 300 percent), the program icon and the icon of a
// package file, each icon at 16, 24, 32, 48 and 256 pixels.
//
// Not part of the normal build: run it by hand when a picture changes, then commit the PNG files and
// the Windows icon files made from the icon sizes:
//   cmake --build build --target zuv_draw_pictures
//   QT_QPA_PLATFORM=offscreen build/app/qt/pictures/zuv_draw_pictures app/pictures
//   for n in program package; do
//     convert app/pictures/${n}_icon_{16,24,32,48,256}.png app/windows/${n}_icon.ico; done
// and the Win32 tool bar's icons, one per picture with its four sizes:
//   for n in folder_plus folder_minus tray_rays folder_plus_grey folder_minus_grey tray_rays_grey; do
//     convert app/pictures/$n.png app/pictures/${n}_{24,32,48}.png app/windows/$n.ico; done
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cstdio>
#include <functional>

namespace {

QImage Canvas(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A painter over `image` that draws on a 16 x 16 grid: whole multiples of 16 keep the pixels sharp,
// 24 pixels are smoothed.
void OnSixteenGrid(QPainter& p, const QImage& image) {
    const int size = image.width();
    p.setRenderHint(QPainter::Antialiasing, size % 16 != 0);
    p.scale(size / 16.0, size / 16.0);
}

// A yellow folder with a white sheet standing out of it; `mark` draws the sign in its lower right corner.
QImage Folder(int size, const std::function<void(QPainter&)>& mark) {
    QImage image = Canvas(size);
    QPainter p(&image);
    OnSixteenGrid(p, image);
    const QColor outline(150, 110, 20);
    // Back of the folder with its tab.
    p.setPen(outline);
    p.setBrush(QColor(230, 180, 50));
    p.drawPolygon(QPolygon({{0, 3}, {5, 3}, {6, 4}, {13, 4}, {13, 13}, {0, 13}}));
    // The sheet.
    p.setPen(QColor(120, 120, 120));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 8, 9);
    p.setPen(QColor(160, 170, 200));
    for (int y = 3; y <= 7; y += 2) p.drawLine(5, y, 9, y);
    // Front flap.
    p.setPen(outline);
    p.setBrush(QColor(250, 210, 80));
    p.drawPolygon(QPolygon({{0, 7}, {13, 7}, {13, 13}, {0, 13}}));
    mark(p);
    return image;
}

void PlusSign(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(11, 8, 5, 8);
    p.drawRect(9, 10, 7, 4);
    p.setBrush(QColor(30, 80, 210));
    p.drawRect(12, 9, 3, 7);
    p.drawRect(10, 11, 7, 3);
}

void MinusBar(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(8, 10, 8, 5);
    p.setBrush(QColor(210, 30, 30));
    p.drawRect(9, 11, 7, 3);
}

// A tray holding a sheet, with short rays around the sheet.
QImage TrayWithRays(int size) {
    QImage image = Canvas(size);
    QPainter p(&image);
    OnSixteenGrid(p, image);
    // Rays.
    p.setPen(QColor(230, 150, 0));
    p.drawLine(1, 2, 2, 3);
    p.drawLine(14, 2, 13, 3);
    p.drawLine(0, 6, 2, 6);
    p.drawLine(13, 6, 15, 6);
    p.drawLine(7, 0, 7, 0);
    p.drawLine(8, 0, 8, 0);
    // The sheet.
    p.setPen(QColor(120, 120, 120));
    p.setBrush(Qt::white);
    p.drawRect(4, 2, 7, 8);
    p.setPen(QColor(160, 170, 200));
    for (int y = 4; y <= 8; y += 2) p.drawLine(6, y, 9, y);
    // The tray.
    p.setPen(QColor(40, 70, 130));
    p.setBrush(QColor(90, 140, 210));
    p.drawPolygon(QPolygon({{0, 9}, {4, 9}, {5, 11}, {10, 11}, {11, 9}, {15, 9}, {15, 15}, {0, 15}}));
    return image;
}

// The disabled form: the same picture in light grey, keeping its transparency.
QImage Grey(const QImage& colour) {
    QImage grey = colour.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb pixel = grey.pixel(x, y);
            const int level = 128 + qGray(pixel) / 2;
            grey.setPixel(x, y, qRgba(level, level, level, qAlpha(pixel)));
        }
    }
    return grey;
}

// The parcel of the program icon, drawn on a 32 x 32 grid: its lid open and a blue arrow coming out of it.
void Parcel(QPainter& p) {
    p.setPen(QPen(QColor(110, 70, 20), 1.2));
    p.setBrush(QColor(205, 150, 80));
    p.drawPolygon(QPolygonF({{4, 14}, {28, 14}, {28, 30}, {4, 30}}));
    p.setBrush(QColor(230, 180, 110));
    p.drawPolygon(QPolygonF({{4, 14}, {0, 9}, {12, 9}, {16, 14}}));
    p.drawPolygon(QPolygonF({{28, 14}, {32, 9}, {20, 9}, {16, 14}}));
    p.setPen(QPen(QColor(150, 100, 40), 2));
    p.drawLine(QPointF(16, 15), QPointF(16, 30));
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(30, 80, 210));
    p.drawPolygon(QPolygonF({{12, 20}, {12, 9}, {7, 9}, {16, 1}, {25, 9}, {20, 9}, {20, 20}}));
}

// A sheet with its upper right corner folded over, on a 32 x 32 grid: a file, for the package's type.
void Sheet(QPainter& p) {
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{5.5, 0.5}, {20.5, 0.5}, {27.5, 7.5}, {27.5, 31.5}, {5.5, 31.5}}));
    p.setBrush(QColor(215, 215, 215));
    p.drawPolygon(QPolygonF({{20.5, 0.5}, {20.5, 7.5}, {27.5, 7.5}}));
}

// draw(p) paints on a 32 x 32 grid. Up to 32 pixels the picture is drawn at 32 and scaled down, which
// keeps its thin lines visible; larger sizes are drawn at their own resolution.
QImage Icon(int size, const std::function<void(QPainter&)>& draw) {
    const int canvas = size < 32 ? 32 : size;
    QImage image = Canvas(canvas);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(canvas / 32.0, canvas / 32.0);
        draw(p);
    }
    return size == canvas ? image : image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The program icon: the parcel alone.
QImage ProgramIcon(int size) { return Icon(size, Parcel); }

// The icon of a .zuv file: a sheet with the parcel on its lower part.
QImage PackageIcon(int size) {
    return Icon(size, [](QPainter& p) {
        Sheet(p);
        p.translate(7, 11);
        p.scale(0.6, 0.6);
        Parcel(p);
    });
}

bool Save(const QImage& image, const QDir& folder, const char* name) {
    if (image.save(folder.filePath(QString::fromLatin1(name)), "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", name);
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zuv_draw_pictures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    // 16 pixels keep the names without a size.
    for (const int size : {16, 24, 32, 48}) {
        const QImage open = Folder(size, PlusSign);
        const QImage close = Folder(size, MinusBar);
        const QImage unpack = TrayWithRays(size);
        const QByteArray suffix = size == 16 ? QByteArray(".png") : "_" + QByteArray::number(size) + ".png";
        ok = ok && Save(open, folder, ("folder_plus" + suffix).constData()) &&
             Save(close, folder, ("folder_minus" + suffix).constData()) &&
             Save(unpack, folder, ("tray_rays" + suffix).constData()) &&
             Save(Grey(open), folder, ("folder_plus_grey" + suffix).constData()) &&
             Save(Grey(close), folder, ("folder_minus_grey" + suffix).constData()) &&
             Save(Grey(unpack), folder, ("tray_rays_grey" + suffix).constData());
    }
    // The sizes of the freedesktop icon theme and of a Windows icon file (24 for the small icon at 150%).
    for (const int size : {16, 24, 32, 48, 256}) {
        const QByteArray program = "program_icon_" + QByteArray::number(size) + ".png";
        const QByteArray package = "package_icon_" + QByteArray::number(size) + ".png";
        ok = ok && Save(ProgramIcon(size), folder, program.constData()) &&
             Save(PackageIcon(size), folder, package.constData());
    }
    return ok ? 0 : 1;
}

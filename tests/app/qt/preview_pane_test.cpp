// The Qt face's preview pane off screen: QImageReader over a corpus of good and damaged pictures (each
// refused or shown, none crashing), and the pane drawing text, bytes and pictures as the core decides.
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest>

#include "app/core/preview_text.h"
#include "app/qt/png_scaled_reader.h"
#include "app/qt/preview_pane.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"

using namespace zuv::app;

namespace {

namespace fs = std::filesystem;
using zuv::testing::FixtureEntry;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;

const fs::path Images = ZUV_TEST_IMAGES;

// A package holding the named corpus files, stored under their own names.
struct Corpus {
    zuv::testing::TestDir dir;
    fs::path path;
    std::shared_ptr<const zuv::EntryTable> table;
    explicit Corpus(const std::vector<FixtureEntry>& entries) {
        zuv::testing::FixturePackage package;
        for (const FixtureEntry& entry : entries) package.Add(entry);
        path = package.WriteTo(dir / "images.zuv");
        table = std::make_shared<const zuv::EntryTable>(zuv::ReadPackageDirectory(path)->Entries);
    }
    std::int32_t Index(const std::string& name) const {
        for (std::size_t i = 0; i < table->size(); ++i) {
            if ((*table)[i].Name == name) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
};

FixtureEntry ImageFile(const std::string& name) { return StoredFile(name, ReadFileBytes(Images / name)); }

QByteArray PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::span<const std::byte> BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::byte*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// Left half red, right half blue, a green top row and one transparent pixel (where `format` keeps
// transparency), in `format`.
QImage Halves(QSize size, QImage::Format format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, 0, qRgb(0, 255, 0));
    image.setPixel(1, 1, qRgba(0, 0, 0, 0));
    return image.convertToFormat(format);
}

}  // namespace

class PreviewPaneTest : public QObject {
    Q_OBJECT
private slots:
    void corpus_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");  // the description, or the note that refuses the picture
        const auto row = [](const char* file, bool shown, const char* text) {
            QTest::newRow(file) << QString(file) << shown << QString::fromUtf8(text);
        };
        row("good.png", true, "PNG image, 256 × 128");
        row("good.jpg", true, "JPEG image, 64 × 32");
        row("good.gif", true, "GIF image, 64 × 32");
        row("good.bmp", true, "BMP image, 64 × 32");
        row("good.ico", true, "ICO image, 64 × 32");
        row("good.tiff", true, "TIFF image, 64 × 32");
        row("good.webp", true, "WEBP image, 64 × 32");
        row("good.tga", true, "TGA image, 64 × 32");
        row("huge.png", false, "The PNG image is not shown: 100000 × 100000 pixels, more than 16384 on a side.");
        // Qt's BMP reader refuses such a header itself: the size is never known, nothing is decoded.
        row("huge.bmp", false, "The BMP image cannot be decoded.");
        row("wide.gif", false, "The GIF image is not shown: 20000 × 10 pixels, more than 16384 on a side.");
        row("zero-width.png", false, "The PNG image cannot be decoded.");
        row("garbage.png", false, "The PNG image cannot be decoded.");
        row("cut.png", false, "The PNG image cannot be decoded.");
        row("wrong-size.png", false, "The PNG image cannot be decoded.");
    }
    void corpus() {
        QFETCH(QString, file);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        const Corpus corpus({ImageFile(file.toStdString())});
        QtImageDecoder decoder;
        const Preview preview = PreviewOf(corpus.path, (*corpus.table)[0], &decoder);
        if (shown) {
            QCOMPARE(preview.kind, PreviewKind::Image);
            QCOMPARE(QString::fromStdString(preview.imageDescription), text);
        } else {
            QCOMPARE(preview.kind, PreviewKind::Hex);
            QVERIFY(!preview.notes.empty());
            QCOMPARE(QString::fromStdString(preview.notes.front()), text);
        }
    }

    // libpng's reader gives Qt's pixels at the picture's own size, for every kind of PNG, and keeps
    // the halves of a large one apart when it shows it small; what it refuses, Qt's reader decides.
    void pngReaderGivesQtsPixels_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB") << int(QImage::Format_RGB32);
        QTest::newRow("RGBA") << int(QImage::Format_ARGB32);
        QTest::newRow("grey") << int(QImage::Format_Grayscale8);
        QTest::newRow("16-bit") << int(QImage::Format_RGBA64);
        QTest::newRow("palette") << int(QImage::Format_Indexed8);
        QTest::newRow("1-bit") << int(QImage::Format_Mono);
    }
    void pngReaderGivesQtsPixels() {
        QFETCH(int, format);
        const QByteArray png = PngOf(Halves({40, 20}, static_cast<QImage::Format>(format)));
        const std::optional<QImage> ours = ReadPngScaled(BytesOf(png), QSize(40, 20));
        QVERIFY(ours.has_value());
        QCOMPARE(ours->convertToFormat(QImage::Format_ARGB32), QImage::fromData(png).convertToFormat(QImage::Format_ARGB32));
    }
    void pngReaderScalesALargePictureDown() {
        const QByteArray png = PngOf(Halves({3000, 1200}, QImage::Format_RGB32));
        const std::optional<QImage> shown = ReadPngScaled(BytesOf(png), QSize(100, 40));
        QVERIFY(shown.has_value());
        QCOMPARE(shown->size(), QSize(100, 40));
        QCOMPARE(shown->pixelColor(10, 20), QColor(Qt::red));
        QCOMPARE(shown->pixelColor(90, 20), QColor(Qt::blue));
        // No size asked for: its own.
        QCOMPARE(ReadPngScaled(BytesOf(png), QSize())->size(), QSize(3000, 1200));
        // Cut short, or cut after its rows: refused, for Qt's reader to decide.
        QVERIFY(!ReadPngScaled(BytesOf(png.first(png.size() / 2)), QSize(100, 40)));
        QVERIFY(!ReadPngScaled(BytesOf(png.first(png.size() - 6)), QSize(100, 40)));
        QVERIFY(!ReadPngScaled(BytesOf(QByteArray("not a picture")), QSize(100, 40)));
    }

    // A cut JPEG decodes as far as its data goes, or not at all: never a crash, never a hang.
    void cutJpegShowsWhatQtMakesOfIt() {
        const Corpus corpus({ImageFile("cut.jpg")});
        QtImageDecoder decoder;
        const Preview preview = PreviewOf(corpus.path, (*corpus.table)[0], &decoder);
        if (preview.kind == PreviewKind::Image) {
            QCOMPARE(QString::fromStdString(preview.imageDescription), QString::fromUtf8("JPEG image, 64 × 32"));
        } else {
            QCOMPARE(preview.kind, PreviewKind::Hex);
        }
    }

    void paneIsHiddenUntilToggledAndShowsEachKind() {
        FixtureEntry damaged = StoredFile("broken.dat", "damaged data");
        damaged.stored[0] = 0x79;
        const Corpus corpus({ImageFile("good.png"), StoredFile("notes.txt", "first line\nsecond line\n"),
                             StoredFile("bytes.bin", std::string("\x00\x01\x02zz", 5)), damaged,
                             zuv::testing::EmptyFile("empty.txt")});
        QWidget window;
        window.resize(800, 600);
        auto* pane = new PreviewPaneView(&window);
        pane->setGeometry(0, 0, 600, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!pane->isVisible());
        QCOMPARE(pane->accessibleName(), QString("Preview"));

        PreviewPane& core = pane->Core();
        core.Follow(corpus.path, corpus.table, corpus.Index("notes.txt"));
        QVERIFY(!pane->isVisible());
        core.Toggle();
        QVERIFY(pane->isVisible());
        // Each preview is made once the input rests, off the window's thread.
        QTRY_VERIFY(!core.Pending());
        QCOMPARE(pane->text->toPlainText(), QString("first line\nsecond line\n"));
        QVERIFY(pane->text->isReadOnly());
        // Columns of the hex view line up: every character takes the same width. (Qt's fixedPitch() reads
        // the font's spacing tag, which some monospaced fonts, Noto Sans Mono among them, leave out.)
        const QFontMetrics metrics(pane->text->font());
        QCOMPARE(metrics.horizontalAdvance("iiii.1"), metrics.horizontalAdvance("MMMMW0"));
        QVERIFY(pane->text->isVisible());
        QVERIFY(pane->heading->text().startsWith("notes.txt: 23 bytes, "));

        core.Follow(corpus.path, corpus.table, corpus.Index("bytes.bin"));
        QTRY_VERIFY(!core.Pending());
        QVERIFY(pane->text->toPlainText().startsWith("00000000  00 01 02 7A 7A"));
        QCOMPARE(pane->text->lineWrapMode(), QPlainTextEdit::NoWrap);

        core.Follow(corpus.path, corpus.table, corpus.Index("broken.dat"));
        QTRY_VERIFY(!core.Pending());
        QCOMPARE(pane->notes->text(), QString("Unpacking this file fails: Error."));
        QVERIFY(pane->notes->isVisible());

        core.Follow(corpus.path, corpus.table, corpus.Index("empty.txt"));
        QTRY_VERIFY(!core.Pending());
        QCOMPARE(pane->text->toPlainText(), QString("Empty file"));

        // The picture: scaled down to fit, never up, described for assistive technology.
        core.Follow(corpus.path, corpus.table, corpus.Index("good.png"));
        QTRY_VERIFY(!core.Pending());
        QVERIFY(pane->picture->isVisible());
        QCOMPARE(pane->picture->accessibleDescription(), QString::fromUtf8("PNG image, 256 × 128"));
        QCOMPARE(pane->picture->pixmap().size(), QSize(256, 128));
        pane->resize(120, 400);
        QTRY_VERIFY(pane->picture->pixmap().width() <= pane->picture->width());
        QVERIFY(pane->picture->pixmap().width() < 256);
        QVERIFY(qAbs(pane->picture->pixmap().width() - 2 * pane->picture->pixmap().height()) <= 2);

        core.Toggle();
        QVERIFY(!pane->isVisible());
    }

    // A text of one long line reaches the control whole, in pieces, in lines it lays out quickly.
    void aLongLineIsShownWholeInBoundedLines() {
        std::string line(1u << 20, 'w');
        for (std::size_t i = 0; i < line.size(); i += 9) line[i] = ' ';
        const Corpus corpus({StoredFile("line.txt", line)});
        QWidget window;
        window.resize(800, 600);
        auto* pane = new PreviewPaneView(&window);
        pane->setGeometry(0, 0, 600, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PreviewPane& core = pane->Core();
        core.Follow(corpus.path, corpus.table, 0);
        core.Toggle();
        QTRY_VERIFY(!core.Pending());
        const int blocks = static_cast<int>((line.size() + PreviewLineBytes - 1) / PreviewLineBytes);
        QTRY_COMPARE(pane->text->document()->blockCount(), blocks);
        int longest = 0;
        for (QTextBlock block = pane->text->document()->begin(); block.isValid(); block = block.next())
            longest = std::max(longest, block.length() - 1);
        QCOMPARE(longest, static_cast<int>(PreviewLineBytes));
        QCOMPARE(pane->text->toPlainText().remove('\n'), QString::fromStdString(line));
    }
};

QTEST_MAIN(PreviewPaneTest)
#include "preview_pane_test.moc"

#include "app/qt/preview_pane.h"

#include "app/core/preview_text.h"
#include "app/qt/png_scaled_reader.h"

#include <utility>

#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace zuv::app {

namespace {

// A reader over bytes that stay where they are for the reader's life.
struct BytesReader {
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
    explicit BytesReader(std::span<const std::byte> data)
        : bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()))),
          buffer(&bytes) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }
};

// Qt's allocation limit, in MiB: a picture at the core's side limit (16384 × 16384, 4 bytes a pixel)
// fits, anything larger is refused by Qt as well, whatever its header claimed.
constexpr int AllocationLimitMiB = 1024;

}  // namespace

std::optional<std::string> QtImageDecoder::Format(std::span<const std::byte> head, const std::string& extension) {
    // As Qt reads a file: the format its name gives first, when that decoder claims the data (formats
    // without a signature, such as TGA, are known no other way), then whichever claims it by content.
    QByteArray format;
    const QByteArray named = QByteArray::fromStdString(extension);
    if (!named.isEmpty() && QImageReader::supportedImageFormats().contains(named)) {
        BytesReader bytes(head);
        bytes.reader.setFormat(named);
        if (bytes.reader.canRead()) format = named;
    }
    if (format.isEmpty()) {
        BytesReader bytes(head);
        if (bytes.reader.canRead()) format = bytes.reader.format();
    }
    format_ = format;
    if (format.isEmpty()) return std::nullopt;
    // One name per format, whatever the file's extension called it.
    if (format == "jpg") format = "jpeg";
    if (format == "tif") format = "tiff";
    return format.toUpper().toStdString();
}

std::optional<PixelSize> QtImageDecoder::Size(std::span<const std::byte> data) {
    BytesReader bytes(data);
    bytes.reader.setFormat(format_);
    const QSize size = bytes.reader.size();
    if (!size.isValid()) return std::nullopt;
    return PixelSize{size.width(), size.height()};
}

std::shared_ptr<const PreviewPicture> QtImageDecoder::Decode(std::span<const std::byte> data, PixelSize shown) {
    QImageReader::setAllocationLimit(AllocationLimitMiB);
    BytesReader bytes(data);
    bytes.reader.setFormat(format_);
    bytes.reader.setAutoTransform(true);
    // Decoders that can (JPEG, SVG) decode at this size; the others are scaled once, here, on the
    // preview's thread, so that the picture held is the one shown.
    const QSize size(static_cast<int>(shown.width), static_cast<int>(shown.height));
    auto picture = std::make_shared<QtPreviewPicture>();
    // A PNG keeps only the rows the shown picture samples (png_scaled_reader.h).
    if (format_ == "png") {
        if (std::optional<QImage> image = ReadPngScaled(data, size)) {
            picture->image = std::move(*image);
            return picture;
        }
    }
    if (size.isValid() && size != bytes.reader.size()) bytes.reader.setScaledSize(size);
    picture->image = bytes.reader.read();
    if (picture->image.isNull()) return nullptr;
    return picture;
}

PreviewPaneView::PreviewPaneView(QWidget* parent) : QWidget(parent), core_(*this, &decoder_) {
    setObjectName("previewPane");
    settle_.setSingleShot(true);
    settle_.setInterval(PreviewSettleTime);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (auto make = std::exchange(whenRested_, nullptr)) make();
    });
    nextPiece_.setInterval(0);
    connect(&nextPiece_, &QTimer::timeout, this, [this] { AppendPiece(); });
    setAccessibleName("Preview");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    heading = new QLabel(this);
    heading->setObjectName("previewHeading");
    heading->setWordWrap(true);
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    skipNote = new QLabel(this);
    skipNote->setObjectName("previewSkipNote");
    skipNote->setWordWrap(true);
    // The pane's width is the user's: no text asks for more of it.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    skipNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    body_ = new QStackedWidget(this);
    text = new QPlainTextEdit(body_);
    text->setObjectName("previewText");
    text->setAccessibleName("Preview text");
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    picture = new QLabel(body_);
    picture->setObjectName("previewPicture");
    picture->setAccessibleName("Preview picture");
    picture->setAlignment(Qt::AlignCenter);
    // The picture is scaled to the room it gets, so it must not ask for room of its own.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    picture->setMinimumSize(1, 1);
    body_->addWidget(text);
    body_->addWidget(picture);

    notes = new QLabel(this);
    notes->setObjectName("previewNotes");
    notes->setWordWrap(true);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    layout->addWidget(heading);
    layout->addWidget(skipNote);
    layout->addWidget(body_, 1);
    layout->addWidget(notes);
    skipNote->hide();
    notes->hide();
    // Hidden until the user asks for it, so that the window's design holds.
    hide();
}

void PreviewPaneView::SetPreviewVisible(bool visible) {
    setVisible(visible);
    emit previewVisibleChanged(visible);
}

void PreviewPaneView::ShowPreview(const Preview& preview) {
    headingText_ = QString::fromStdString(preview.heading);
    heading->setToolTip(headingText_);
    FitHeading();
    skipNote->setText(QString::fromStdString(preview.skipNote));
    skipNote->setVisible(!preview.skipNote.empty());

    QStringList lines;
    if (preview.kind == PreviewKind::Image) {
        image_ = static_cast<const QtPreviewPicture&>(*preview.picture).image;
        const QString description = QString::fromStdString(preview.imageDescription);
        picture->setAccessibleDescription(description);
        picture->setToolTip(description);
        lines << description;
        body_->setCurrentWidget(picture);
        FitPicture();
    } else {
        image_ = QImage();
        picture->clear();
        picture->setAccessibleDescription(QString());
        // Bytes keep their lines of 16; text wraps at the pane's edge.
        text->setLineWrapMode(preview.kind == PreviewKind::Text ? QPlainTextEdit::WidgetWidth
                                                                : QPlainTextEdit::NoWrap);
        // The first piece now, the others one by one as the messages run.
        pieces_ = ShownTextPieces(preview.body);
        piecesShown_ = 1;
        text->setPlainText(QString::fromStdString(pieces_.front()));
        if (pieces_.size() > 1) nextPiece_.start();
        else nextPiece_.stop();
        body_->setCurrentWidget(text);
    }
    if (preview.kind == PreviewKind::Image) {
        pieces_.clear();
        nextPiece_.stop();
    }
    for (const std::string& note : preview.notes) lines << QString::fromStdString(note);
    notes->setText(lines.join('\n'));
    notes->setVisible(!lines.isEmpty());
}

void PreviewPaneView::AppendPiece() {
    if (piecesShown_ >= pieces_.size()) {
        nextPiece_.stop();
        return;
    }
    QTextCursor end(text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdString(pieces_[piecesShown_++]));
    if (piecesShown_ == pieces_.size()) {
        nextPiece_.stop();
        pieces_.clear();
    }
}

void PreviewPaneView::WhenInputRests(std::function<void()> make) {
    whenRested_ = std::move(make);
    settle_.start();
}

void PreviewPaneView::PostToWindow(std::function<void()> call) {
    // Dropped with the pane, should it go first.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

PixelSize PreviewPaneView::PictureRoom() const {
    const QSize room = body_->size();
    if (!isVisible() || room.isEmpty()) return {};
    return {room.width(), room.height()};
}

void PreviewPaneView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitHeading();
    FitPicture();
}

void PreviewPaneView::FitHeading() {
    const int room = heading->contentsRect().width();
    QStringList words = headingText_.split(QLatin1Char(' '));
    // Before the pane has its width, nothing is cut.
    if (room > 0) {
        for (QString& word : words) {
            if (heading->fontMetrics().horizontalAdvance(word) > room)
                word = heading->fontMetrics().elidedText(word, Qt::ElideMiddle, room);
        }
    }
    heading->setText(words.join(QLatin1Char(' ')));
}

void PreviewPaneView::FitPicture() {
    if (image_.isNull()) return;
    const QSize room = picture->size();
    const bool fits = image_.width() <= room.width() && image_.height() <= room.height();
    const QImage shown =
        fits ? image_ : image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture->setPixmap(QPixmap::fromImage(shown));
}

}  // namespace zuv::app

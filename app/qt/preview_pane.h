// The preview pane of the Qt face, right of the grid: it draws what the core's PreviewPane decides, and
// decodes pictures with QImageReader (and the formats that qt6-image-formats-plugins adds).
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "app/core/preview_pane.h"

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace zuv::app {

// A picture decoded by Qt.
struct QtPreviewPicture : PreviewPicture {
    QImage image;
};

// Decodes pictures for the preview, within the core's limits and Qt's own allocation limit.
class QtImageDecoder : public PreviewImageDecoder {
public:
    std::optional<std::string> Format(std::span<const std::byte> head, const std::string& extension) override;
    std::optional<PixelSize> Size(std::span<const std::byte> data) override;
    std::shared_ptr<const PreviewPicture> Decode(std::span<const std::byte> data, PixelSize shown) override;

private:
    // The format that Format() found last: the core asks Size() and Decode() of the same data next.
    QByteArray format_;
};

class PreviewPaneView : public QWidget, private PreviewFace {
    Q_OBJECT
public:
    explicit PreviewPaneView(QWidget* parent = nullptr);

    // The core's pane, for WindowCore::AttachPreview.
    PreviewPane& Core() { return core_; }
    // Whether pieces of the text shown are still to come.
    bool Drawing() const { return !pieces_.empty(); }

    // The parts, by object name for tests: "previewHeading", "previewSkipNote", "previewText",
    // "previewPicture", "previewNotes".
    QLabel* heading;
    QLabel* skipNote;
    QPlainTextEdit* text;
    QLabel* picture;
    QLabel* notes;

signals:
    // The pane is shown or hidden (F3, Space, the menu): the window gives it its room, or takes it back.
    void previewVisibleChanged(bool visible);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetPreviewVisible(bool visible) override;
    void ShowPreview(const Preview& preview) override;
    bool TakesPostedCalls() const override { return true; }
    void WhenInputRests(std::function<void()> make) override;
    void PostToWindow(std::function<void()> call) override;
    PixelSize PictureRoom() const override;
    // Appends the next piece of the text being shown; one each time the messages run.
    void AppendPiece();
    // The picture scaled down to the room it has, never up.
    void FitPicture();
    // The heading wraps between words; a word wider than the pane (a long name) is cut in its middle,
    // so that no name widens the pane or the window. The whole heading stays its tool tip.
    void FitHeading();

    QtImageDecoder decoder_;
    QStackedWidget* body_;
    QImage image_;
    QString headingText_;
    QTimer settle_;  // runs out once the input rests
    std::function<void()> whenRested_;
    QTimer nextPiece_;
    std::vector<std::string> pieces_;  // of the text being shown
    std::size_t piecesShown_ = 0;
    // Last: its worker's results are posted to this pane, whose parts must exist by then.
    PreviewPane core_;
};

}  // namespace zuv::app

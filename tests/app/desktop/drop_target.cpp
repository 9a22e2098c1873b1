// A drop target of its own process, as a file manager is one: a window "Drop target" that takes a drop of
// files and writes, for each local file it was given, a line "FILE <name> <size> <bytes as hex>", then
// "TEXT <lines of text/plain>", and ends. It reads the files at the moment of the drop, as a file manager
// copying them does, so a drag whose data is gone by then gives it nothing to read.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DropTarget : public QWidget {
public:
    DropTarget() {
        setWindowTitle(QStringLiteral("Drop target"));
        setAcceptDrops(true);
        resize(300, 300);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        for (const QUrl& url : event->mimeData()->urls()) {
            QFile file(url.toLocalFile());
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
            std::printf("FILE %s %lld %s\n", QFileInfo(file).fileName().toUtf8().constData(),
                        static_cast<long long>(bytes.size()), bytes.toHex().constData());
        }
        const QString text = event->mimeData()->text();
        std::printf("TEXT %lld\n", text.isEmpty() ? 0LL : static_cast<long long>(text.split(QLatin1Char('\n')).size()));
        std::fflush(stdout);
        event->acceptProposedAction();
        // Once the drop has been answered, so that the source hears that it finished.
        QTimer::singleShot(200, qApp, &QApplication::quit);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    DropTarget target;
    target.move(600, 0);
    target.show();
    return QApplication::exec();
}

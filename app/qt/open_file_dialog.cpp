#include "app/qt/open_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace zuv::app {

namespace {

// Qt's dialog lets a name in a missing folder through when any file name is allowed; this one keeps
// itself open instead, as the destination's folder part has to exist.
class FolderCheckingFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && fileMode() == QFileDialog::AnyFile) {
            const QFileInfo file(chosen.constFirst());
            if (!file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nThe folder does not exist. Check the name and try again.")
                                         .arg(QDir::toNativeSeparators(file.absoluteFilePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

// "Orvane Package Files|*.zuv" -> "Orvane Package Files (*.zuv)"
QString QtNameFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0) return filter;
    return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + u')';
}

}  // namespace

OpenFileDialog::OpenFileDialog(const QString& name, Accepts accepts, QObject* parent)
    : QObject(parent), accepts_(accepts) {
    setObjectName(name);
}

std::optional<QString> OpenFileDialog::Execute(QWidget* owner) {
    FolderCheckingFileDialog dialog(owner);
    dialog.setObjectName(objectName());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(accepts_ == Accepts::ExistingFile ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, !UseNativeDialog);
    if (!Filter.isEmpty()) {
        // The list of file types shows the description alone.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilter(QtNameFilter(Filter));
    }
    if (!FileName.isEmpty()) {
        const QFileInfo start(FileName);
        if (start.isAbsolute()) dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    FileName = QFileInfo(chosen.constFirst()).absoluteFilePath();
    return FileName;
}

}  // namespace zuv::app

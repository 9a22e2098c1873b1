#include "app/qt/message_boxes.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>

#include "app/core/application_title.h"

namespace zuv::app {

namespace {

// A box no narrower than its title with the title bar's buttons beside it, so that a window manager
// never cuts the title ("ZU… ker"); QMessageBox sizes itself by its text alone.
void KeepTitleWhole(QMessageBox& box) {
    const int title = box.fontMetrics().horizontalAdvance(box.windowTitle());
    // Room for the frame's buttons and margins: three buttons of about two and a half text lines each.
    const int frame = 8 * box.fontMetrics().height();
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(title + frame, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& text, const QString& details) {
    QMessageBox box(icon, QString::fromUtf8(ApplicationTitle), text, QMessageBox::Ok, owner);
    // Messages carry file names, which must show as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    KeepTitleWhole(box);
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
}

}  // namespace

void ShowFailureBox(QWidget* owner, const QString& text) {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    ShowBox(owner, QMessageBox::Critical, text, {});
}

void ShowWarningBox(QWidget* owner, const QString& text, const QString& details) {
    ShowBox(owner, QMessageBox::Warning, text, details);
}

bool AskWarningQuestion(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ApplicationTitle), text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    box.setTextFormat(Qt::PlainText);
    KeepTitleWhole(box);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace zuv::app

#include "app/qt/message_boxes.h"

#include <QMessageBox>
#include <QWidget>

#include "app/core/application_title.h"

namespace zuv::app {

namespace {

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& text, const QString& details) {
    QMessageBox box(icon, QString::fromUtf8(ApplicationTitle), text, QMessageBox::Ok, owner);
    // Messages carry file names, which must show as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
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
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace zuv::app

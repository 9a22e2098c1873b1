#include "app/failure_display.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <exception>

#include "app/application_title.h"

QString FailureText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void ShowFailure(QWidget* owner, const QString& message) {
    // A drag or a pressed button that the failure interrupted is abandoned, not left holding the mouse.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ApplicationTitle), FailureText(message), QMessageBox::Ok,
                    owner);
    // Messages carry file names, which must show as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void RunCommand(QWidget* owner, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& failure) {
        ShowFailure(owner, QString::fromUtf8(failure.what()));
    }
}

// Start-up and shut-down of "ZUV Unpacker": one main window, run until it is closed.
#include <QApplication>
#include <QIcon>

#include "app/qt/Unit1.h"
#include "app/core/application_title.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(ApplicationTitle));
    QIcon programIcon;
    programIcon.addFile(QStringLiteral(":/pictures/program_icon_32.png"));
    programIcon.addFile(QStringLiteral(":/pictures/program_icon_16.png"));
    QApplication::setWindowIcon(programIcon);

    new TForm1;
    Form1->show();
    QApplication::exec();

    delete Form1;
    ReleaseProgramState();
    // The program always ends with exit code 0.
    return 0;
}

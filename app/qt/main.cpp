// Start-up and shut-down of "ZUV Unpacker": one main window, run until it is closed. The command line
// (a package to open, or --unpack-here and a package) goes to the window once it shows.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "app/core/application_title.h"
#include "app/qt/main_window.h"
#include "app/qt/native_path.h"

using namespace zuv::app;

namespace {

// The arguments after the program's name, with Qt's own options taken out.
std::vector<std::filesystem::path> ProgramArguments(int argc, char* argv[]) {
    std::vector<std::filesystem::path> arguments;
#ifdef _WIN32
    // Qt reads the wide command line on Windows, so every name arrives whole.
    (void)argc, (void)argv;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) arguments.push_back(ToPath(all.at(i)));
#else
    // The bytes the system passed, so that any file name opens, whatever the locale makes of it.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
#endif
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(ApplicationTitle));
    QIcon programIcon;
    programIcon.addFile(QStringLiteral(":/pictures/program_icon_32.png"));
    programIcon.addFile(QStringLiteral(":/pictures/program_icon_16.png"));
    QApplication::setWindowIcon(programIcon);
    const std::vector<std::filesystem::path> arguments = ProgramArguments(argc, argv);

    MainWindow window;
    window.show();
    // From inside the message loop, so that a window the command line closes ends the loop.
    QTimer::singleShot(0, &window, [&window, &arguments] { window.Start(arguments); });
    QApplication::exec();
    // The program always ends with exit code 0.
    return 0;
}

// Start-up and shut-down of "ZUV Unpacker": one main window, run until it is closed. --help and
// --version are answered before anything connects to a display; the rest of the command line (a
// package to open, or --unpack-here and a package) goes to the window once it shows.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/core/application_title.h"
#include "app/core/command_line.h"
#include "app/core/private_folder.h"
#include "app/qt/main_window.h"
#include "app/qt/native_path.h"
#ifndef _WIN32
#include "app/qt/quit_signals.h"
#endif
#include "app/qt/window_system.h"

using namespace zuv::app;

namespace {

// The arguments after the program's name, with Qt's own options taken out once it has read them.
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

// Prints the help or the version: true when the command line asked for one of them.
bool AnsweredWithoutWindow(int argc, char* argv[]) {
    std::vector<std::filesystem::path> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const CommandLine line = ReadCommandLine(arguments);
    if (line.request == CommandLine::Request::Window) return false;
    const std::string text = line.request == CommandLine::Request::Help ? HelpText() : VersionText();
    std::fputs(text.c_str(), stdout);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (AnsweredWithoutWindow(argc, argv)) return std::fflush(stdout) == 0 ? 0 : CommandLineFailed;
    const std::unique_ptr<QApplication> application = ConnectToWindowSystem(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(ApplicationTitle));
    QIcon programIcon;
    programIcon.addFile(QStringLiteral(":/pictures/program_icon_32.png"));
    programIcon.addFile(QStringLiteral(":/pictures/program_icon_16.png"));
    QApplication::setWindowIcon(programIcon);
    const std::vector<std::filesystem::path> arguments = ProgramArguments(argc, argv);
    // What earlier runs that were killed left in their private folders goes first.
    RemoveFoldersOfEndedRuns();

    auto window = std::make_unique<MainWindow>();
#ifndef _WIN32
    // A signal to end (a logout, kill, Ctrl+C) stops the unpack and ends every loop, so that what was
    // taken out goes with the window as it does on a close.
    QuitSignals quitSignals([&window] {
        window->Core().StopClicked();
        QCoreApplication::exit(0);
    });
#endif
    window->show();
    // From inside the message loop, so that a window the command line closes ends the loop.
    QTimer::singleShot(0, window.get(), [&window, &arguments] { window->Start(arguments); });
    QApplication::exec();

    const int status = window->Core().ExitStatus();
    window.reset();
#ifndef _WIN32
    quitSignals.EndAsReceived();
#endif
    return status;
}

#include "app/qt/system_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "app/core/system_application.h"
#include "app/qt/native_path.h"

namespace zuv::app {

void OpenWithSystemOpener(QObject* owner, const std::filesystem::path& file,
                          const std::function<void(const std::string& failure)>& failed) {
#if defined(Q_OS_LINUX)
    // Qt's desktop services start xdg-open detached and never hear how it ended; its exit status says
    // why nothing opened ("4": no application for the type).
    // The process belongs to no window: one that closes first neither kills it (with the application it
    // may be running) nor hears of it (the connections go with `owner`).
    auto* opener = new QProcess;
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    QObject::connect(opener, &QProcess::finished, owner, [file, failed](int status, QProcess::ExitStatus how) {
        if (how == QProcess::NormalExit && status == 0) return;
        failed(OpenerFailure(file, how == QProcess::NormalExit ? status : -1).what());
    });
    QObject::connect(opener, &QProcess::errorOccurred, owner, [opener, file, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        opener->deleteLater();
        failed(OpenFailure(file, "xdg-open, which opens files on this system, cannot be started").what());
    });
    opener->start(QStringLiteral("xdg-open"), {FromPath(file)});
#else
    (void)owner, (void)failed;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(FromPath(file)))) throw NoApplicationFailure(file);
#endif
}

void ShowInFileManager(const std::filesystem::path& folder) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(FromPath(folder)))) throw NoApplicationFailure(folder);
}

}  // namespace zuv::app

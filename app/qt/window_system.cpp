#include "app/qt/window_system.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/command_line.h"

namespace zuv::app {

namespace {

// What Qt said while it connected, passed on once it has.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};
std::vector<HeldMessage> held;
QtMessageHandler usualHandler = nullptr;

std::string OrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

void HoldWhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* x11 = std::getenv("DISPLAY");
        const std::string display = OrEmpty(wayland && *wayland ? wayland : x11);
        std::fprintf(stderr, "%s\n", NoDisplayText(display).c_str());
        std::fflush(stderr);
        // Nothing of the half-made application may run on: no destructor, no abort.
        std::_Exit(CommandLineFailed);
    }
    held.push_back({type, OrEmpty(context.file), OrEmpty(context.function), OrEmpty(context.category),
                    context.line, text});
}

}  // namespace

std::unique_ptr<QApplication> ConnectToWindowSystem(int& argc, char* argv[]) {
    usualHandler = qInstallMessageHandler(HoldWhileConnecting);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(usualHandler);
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                         message.category.c_str());
        if (usualHandler) {
            usualHandler(message.type, context, message.text);
        } else {
            qt_message_output(message.type, context, message.text);
        }
    }
    held.clear();
    return application;
}

}  // namespace zuv::app

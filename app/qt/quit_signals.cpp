#include "app/qt/quit_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zuv::app {

namespace {

constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};
// The handler's end and the event loop's end of one socket pair: a handler may only write.
int ends[2] = {-1, -1};

extern "C" void Tell(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full socket already holds a signal that the loop will read.
    [[maybe_unused]] const ssize_t written = ::write(ends[0], &number, 1);
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
    notifier_ = new QSocketNotifier(ends[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
    struct sigaction action {};
    action.sa_handler = Tell;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Handled) ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    for (const int signal : Handled) std::signal(signal, SIG_DFL);
    for (int& end : ends) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

void QuitSignals::Read() {
    unsigned char number = 0;
    while (::read(ends[1], &number, 1) == 1) {
        if (!received_) received_ = number;
    }
    if (received_ && onSignal_) onSignal_();
}

void QuitSignals::EndAsReceived() const {
    if (!received_) return;
    std::signal(received_, SIG_DFL);
    std::raise(received_);
}

}  // namespace zuv::app

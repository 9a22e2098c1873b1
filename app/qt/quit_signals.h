// SIGTERM, SIGHUP and SIGINT end the window as closing it would: the running unpack is stopped, every
// event loop ends, and main() goes on to its clean-up, which removes the private folder. The program
// then ends by the same signal, so that whoever sent it sees it did. Linux and other POSIX systems.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace zuv::app {

class QuitSignals : public QObject {
public:
    // `onSignal` runs in the event loop, not in the signal handler.
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal that came, or 0.
    int Received() const { return received_; }
    // Ends the process by the signal that came, with the system's own handling of it; returns when none
    // came.
    void EndAsReceived() const;

private:
    void Read();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

}  // namespace zuv::app

#include "cli/stop_signals.h"

#include <csignal>

namespace zuv::cli {

namespace {
volatile std::sig_atomic_t received = 0;

extern "C" void Receive(int signal) { received = signal; }

constexpr int Caught[] = {SIGINT, SIGTERM, SIGHUP};
}  // namespace

StopSignals::StopSignals() {
    struct sigaction action {};
    action.sa_handler = Receive;
    sigemptyset(&action.sa_mask);
    // Calls in progress go on; the engine looks at the request once per piece of output.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : Caught) sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals() {
    for (int signal : Caught) std::signal(signal, SIG_DFL);
}

bool StopSignals::Requested() noexcept { return received != 0; }

int StopSignals::ExitStatus() noexcept { return 128 + received; }

}  // namespace zuv::cli

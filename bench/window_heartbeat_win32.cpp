// The Win32 window under a heartbeat: a thread timer that ticks every millisecond while the window's
// thread lets its messages in, and records the longest gap between two ticks from the run's first
// "Extracting File: " text to its last. Only this benchmark builds it in; the product has none.
//
//   zuv_window_heartbeat unpack PACKAGE     --unpack-here PACKAGE; the run's seconds and longest gap
//   zuv_window_heartbeat stop PACKAGE [MS]  the same, Stop pressed MS (2000) into the run; seconds from
//                                           Stop to the end ("stopped": false when the run ended before)
// Each prints one line of JSON, as the Qt program of the same name does.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/win32/main_window.h"
#include "app/win32/run_status.h"

using namespace zuv::app;

namespace {

using Clock = std::chrono::steady_clock;

struct Beat {
    MainWindow* window = nullptr;
    Clock::time_point started;  // of the program
    Clock::time_point lastTick;
    bool unpacking = false;
    bool ended = false;
    double longestMs = 0;
    double stopAfterMs = -1;    // into the run; -1: never
    double stoppedAt = -1;      // seconds after `started`
    double runEndedAt = -1;

    double SecondsNow() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
};

Beat beat;

bool Extracting(HWND statusBar) {
    wchar_t text[32] = {};
    ::GetWindowTextW(statusBar, text, 32);
    return std::wstring(text).rfind(L"Extracting File: ", 0) == 0;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    const Clock::time_point now = Clock::now();
    if (beat.ended) return;
    const bool extracting = Extracting(beat.window->statusBar);
    if (beat.unpacking) {
        const double gap = std::chrono::duration<double, std::milli>(now - beat.lastTick).count();
        if (gap > beat.longestMs) beat.longestMs = gap;
    }
    if (extracting && !beat.unpacking) {
        beat.unpacking = true;
        if (beat.stopAfterMs >= 0) beat.stopAfterMs += beat.SecondsNow() * 1000.0;  // counted from here
    } else if (beat.unpacking && !extracting) {
        beat.ended = true;
        beat.runEndedAt = beat.SecondsNow();
    }
    beat.lastTick = now;
    if (beat.unpacking && !beat.ended && beat.stopAfterMs >= 0 && beat.stoppedAt < 0 &&
        beat.SecondsNow() * 1000.0 >= beat.stopAfterMs) {
        beat.stoppedAt = beat.SecondsNow();
        ::SendMessageW(beat.window->Run->Stop(), BM_CLICK, 0, 0);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: zuv_window_heartbeat unpack|stop PACKAGE [MS]\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode != "unpack" && mode != "stop") {
        std::fprintf(stderr, "no mode %s\n", mode.c_str());
        return 2;
    }
    if (mode == "stop") beat.stopAfterMs = argc == 4 ? std::atof(argv[3]) : 2000.0;
    const std::filesystem::path package = std::filesystem::absolute(argv[2]);
    beat.started = Clock::now();
    {
        MainWindow form;
        beat.window = &form;
        form.Show(SW_SHOWNORMAL);
        ::SetTimer(nullptr, 0, 1, &Tick);
        form.StartWith({"--unpack-here", package});
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    const double end = beat.runEndedAt >= 0 ? beat.runEndedAt : beat.SecondsNow();
    const double seconds = beat.stoppedAt >= 0 ? end - beat.stoppedAt : end;
    std::printf("{\"mode\": \"%s\", \"seconds\": %.4f, \"longest_gap_ms\": %.2f, \"stopped\": %s}\n", mode.c_str(),
                seconds, beat.longestMs, beat.stoppedAt >= 0 ? "true" : "false");
    std::fflush(stdout);
    return 0;
}

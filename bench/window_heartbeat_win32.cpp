// The Win32 window under a heartbeat: a thread timer that ticks every millisecond while the window's
// thread lets its messages in, and records the longest gap between two ticks. Only this benchmark
// builds it in; the product has none.
//
//   zuv_window_heartbeat unpack PACKAGE     --unpack-here PACKAGE; the run's seconds and longest gap,
//                                           while the run's controls show in the status bar
//   zuv_window_heartbeat stop PACKAGE [MS]  the same, Stop pressed MS (2000) into the run; seconds from
//                                           Stop to the end ("stopped": false when the run ended before)
//   zuv_window_heartbeat keys PACKAGE       the pane shown, Down pressed on the grid for every row, 8 ms
//                                           apart; seconds from the last press until the pane shows the
//                                           last row, longest gap from the first press
//   zuv_window_heartbeat show PACKAGE       Space on the first row; seconds until the pane shows it whole,
//                                           and the program's growth (working set) while it is shown
//   zuv_window_heartbeat start PACKAGE      the window opened with PACKAGE, listed, and closed: seconds
//                                           from the program's start until its window has gone
//   zuv_window_heartbeat selectall PACKAGE  Ctrl+A on the listed grid: seconds until the core has the
//                                           selection of every row
// Each prints one line of JSON, as the Qt program of the same name does.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <algorithm>
#include <functional>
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
    bool unpacking = false;     // unpack and stop: the gaps count while the run's texts show
    bool beating = false;       // keys and show: the gaps count from Start
    bool ended = false;
    double longestMs = 0;
    double stopAfterMs = -1;    // into the run; -1: never
    double stoppedAt = -1;      // seconds after `started`
    double runEndedAt = -1;
    double closedAt = -1;       // the window's thread has left its message loop

    double SecondsNow() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
    void Start() {
        longestMs = 0;
        lastTick = Clock::now();
        beating = true;
    }
};

Beat beat;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    const Clock::time_point now = Clock::now();
    if (beat.ended) return;
    if (beat.beating || beat.unpacking) {
        const double gap = std::chrono::duration<double, std::milli>(now - beat.lastTick).count();
        if (gap > beat.longestMs) beat.longestMs = gap;
    }
    beat.lastTick = now;
    if (beat.beating) return;
    // The run's count, progress and Stop show while it lasts (its status text is cut to the bar's room,
    // so that a long name may not keep the text's start).
    const bool extracting = beat.window->Run->Shown();
    if (extracting && !beat.unpacking) {
        beat.unpacking = true;
        if (beat.stopAfterMs >= 0) beat.stopAfterMs += beat.SecondsNow() * 1000.0;  // counted from here
    } else if (beat.unpacking && !extracting) {
        beat.ended = true;
        beat.runEndedAt = beat.SecondsNow();
    }
    if (beat.unpacking && !beat.ended && beat.stopAfterMs >= 0 && beat.stoppedAt < 0 &&
        beat.SecondsNow() * 1000.0 >= beat.stopAfterMs) {
        beat.stoppedAt = beat.SecondsNow();
        ::SendMessageW(beat.window->Run->Stop(), BM_CLICK, 0, 0);
    }
}

// Lets the window's messages in until `done`, waiting for them a few milliseconds at a time.
void PumpUntil(const std::function<bool()>& done) {
    while (!done()) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

void PumpFor(double seconds) {
    const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                       std::chrono::duration<double>(seconds));
    PumpUntil([&] { return Clock::now() >= until; });
}

// A key pressed on `control`, as the keyboard would send it, with Ctrl held or not.
void Press(HWND control, WPARAM key, bool ctrl = false) {
    BYTE saved[256] = {};
    ::GetKeyboardState(saved);
    BYTE held[256] = {};
    std::copy(std::begin(saved), std::end(saved), std::begin(held));
    held[VK_CONTROL] = ctrl ? 0x80 : 0;
    ::SetKeyboardState(held);
    ::SendMessageW(control, WM_KEYDOWN, key, 1);
    ::SendMessageW(control, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    ::SetKeyboardState(saved);
}

double WorkingSetMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

bool PaneDone(PreviewPaneWindow& pane) { return !pane.Core().Pending() && !pane.Drawing(); }

// The state of the down-presses of "keys", which a timer of their own sends 8 ms apart.
struct Presses {
    HWND grid = nullptr;
    int wanted = 0;
    int sent = 0;
    Clock::time_point lastAt;
};
Presses presses;

void CALLBACK PressDown(HWND, UINT, UINT_PTR id, DWORD) {
    if (presses.sent >= presses.wanted) return;
    Press(presses.grid, VK_DOWN);
    if (++presses.sent == presses.wanted) {
        presses.lastAt = Clock::now();
        ::KillTimer(nullptr, id);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> modes = {"unpack", "stop", "keys", "show", "start", "selectall"};
    if ((argc != 3 && argc != 4) || std::find(modes.begin(), modes.end(), std::string(argv[1])) == modes.end()) {
        std::fprintf(stderr, "usage: zuv_window_heartbeat unpack|stop|keys|show|start|selectall PACKAGE [MS]\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "stop") beat.stopAfterMs = argc == 4 ? std::atof(argv[3]) : 2000.0;
    const std::filesystem::path package = std::filesystem::absolute(argv[2]);
    beat.started = Clock::now();
    double seconds = -1;
    double growth = 0;
    {
        MainWindow form;
        beat.window = &form;
        form.Show(SW_SHOWNORMAL);
        ::SetTimer(nullptr, 0, 1, &Tick);
        if (mode == "unpack" || mode == "stop") {
            form.StartWith({"--unpack-here", package});
        } else {
            form.StartWith({package});
            PumpUntil([&] { return form.Core().Cells().Rows() > 0; });
            HWND grid = form.grid->Handle();
            PreviewPaneWindow& pane = form.previewPane;
            if (mode == "start") {
                ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
            } else if (mode == "selectall") {
                PumpFor(0.2);
                const Clock::time_point pressed = Clock::now();
                Press(grid, 'A', /*ctrl=*/true);
                const std::int64_t rows = form.Core().Cells().Rows();
                PumpUntil([&] { return form.Core().Selection().RowCount() == rows; });
                seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
                ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
            } else if (mode == "show") {
                PumpFor(0.2);
                const double before = WorkingSetMiB();
                const Clock::time_point pressed = Clock::now();
                beat.Start();
                Press(grid, VK_SPACE);
                PumpUntil([&] { return pane.Visible() && PaneDone(pane); });
                seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
                // Held while shown: what stays once the decoder's own buffers are gone.
                PumpFor(0.3);
                growth = WorkingSetMiB() - before;
                beat.ended = true;
                ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
            } else {
                Press(grid, VK_F3);
                PumpUntil([&] { return pane.Visible() && PaneDone(pane); });
                const int rows = static_cast<int>(form.Core().Cells().Rows());
                const std::string last = form.Core().Cells().Text(rows - 1, 1);
                presses = Presses{grid, rows - 1, 0, {}};
                beat.Start();
                ::SetTimer(nullptr, 0, 8, &PressDown);
                PumpUntil([&] {
                    return presses.sent == presses.wanted && PaneDone(pane) &&
                           pane.Core().Shown().heading.rfind(last + ":", 0) == 0;
                });
                seconds = std::chrono::duration<double>(Clock::now() - presses.lastAt).count();
                beat.ended = true;
                ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
            }
        }
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        beat.closedAt = beat.SecondsNow();
    }
    const double destroyedAt = beat.SecondsNow();
    if (mode == "unpack" || mode == "stop") {
        const double end = beat.runEndedAt >= 0 ? beat.runEndedAt : beat.SecondsNow();
        seconds = beat.stoppedAt >= 0 ? end - beat.stoppedAt : end;
    } else if (mode == "start") {
        seconds = beat.SecondsNow();
    }
    // The run's end, the window's close and the program's end, in seconds after its start: where the time
    // after the run goes.
    std::printf("{\"mode\": \"%s\", \"seconds\": %.4f, \"longest_gap_ms\": %.2f, \"growth_mib\": %.1f, "
                "\"stopped\": %s, \"run_ended_s\": %.3f, \"closed_s\": %.3f, \"destroyed_s\": %.3f}\n",
                mode.c_str(), seconds, beat.longestMs, growth, beat.stoppedAt >= 0 ? "true" : "false", beat.runEndedAt,
                beat.closedAt, destroyedAt);
    std::fflush(stdout);
    return 0;
}

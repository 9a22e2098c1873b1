// The Qt window under a heartbeat: a timer of the face that ticks every millisecond while the window's
// thread lets its messages in, and records the longest gap between two ticks. Only this benchmark
// builds it in; the product has none.
//
//   zuv_window_heartbeat unpack PACKAGE   --unpack-here PACKAGE; the run's seconds and longest gap
//   zuv_window_heartbeat stop PACKAGE [MS]  the same, Stop pressed MS (2000) in; seconds from Stop to
//                                         the end ("stopped": false when the run ended before)
//   zuv_window_heartbeat keys PACKAGE     the pane shown, Down pressed 999 times 8 ms apart; seconds from
//                                         the last press until the pane shows the last row, longest gap
//   zuv_window_heartbeat show PACKAGE     Space on the first row; seconds until the pane shows it whole,
//                                         and the program's growth (resident) while it is shown
// Each prints one line of JSON.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/qt/main_window.h"
#include "app/qt/entry_grid.h"
#include "app/qt/preview_pane.h"

using namespace zuv::app;

namespace {

// The program's resident memory, in MiB.
double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

class Heartbeat : public QObject {
public:
    Heartbeat() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] {
            Note();
            since_.restart();
        });
    }
    void Start() {
        longest_ = 0;
        since_.invalidate();
        started_.start();
        timer_.start();
    }
    // The gap until now counts too.
    void Stop() {
        Note();
        timer_.stop();
    }
    double LongestMs() const { return longest_; }
    // When the longest gap ended, in seconds after Start.
    double LongestEndedAt() const { return longestAt_; }

private:
    void Note() {
        if (!since_.isValid()) return;
        const double gap = static_cast<double>(since_.nsecsElapsed()) / 1e6;
        if (gap > longest_) {
            longest_ = gap;
            longestAt_ = static_cast<double>(started_.nsecsElapsed()) / 1e9;
        }
    }

    QTimer timer_;
    QElapsedTimer since_;
    QElapsedTimer started_;
    double longest_ = 0;
    double longestAt_ = 0;
};

double Seconds(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }

bool PaneDone(PreviewPaneView& pane) { return !pane.Core().Pending() && !pane.Drawing(); }

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: zuv_window_heartbeat unpack|stop|keys|show PACKAGE\n");
        return 2;
    }
    QApplication application(argc, argv);
    const std::string mode = argv[1];
    const std::filesystem::path package = std::filesystem::absolute(argv[2]);
    Heartbeat heartbeat;
    QElapsedTimer clock;
    double stoppedAt = -1;
    double seconds = 0;
    double growth = 0;
    double listedAt = 0;  // when the run's first file showed
    bool unpacking = false;

    MainWindow* const window = new MainWindow;
    window->resize(1000, 700);
    window->show();
    const auto finish = [&] {
        std::printf("{\"mode\": \"%s\", \"seconds\": %.4f, \"listed_s\": %.4f, \"longest_gap_ms\": %.2f, "
                    "\"longest_gap_ended_s\": %.3f, \"growth_mib\": %.1f, \"stopped\": %s}\n",
                    mode.c_str(), seconds, listedAt, heartbeat.LongestMs(), heartbeat.LongestEndedAt(), growth,
                    stoppedAt >= 0 ? "true" : "false");
        std::fflush(stdout);
    };

    if (mode == "unpack" || mode == "stop") {
        QObject::connect(&application, &QApplication::lastWindowClosed, [&] {
            seconds = Seconds(clock) - (stoppedAt >= 0 ? stoppedAt : 0);
            finish();
            application.quit();
        });
        if (mode == "stop") {
            QTimer::singleShot(argc == 4 ? std::atoi(argv[3]) : 2000, window, [&] {
                stoppedAt = Seconds(clock);
                window->stopButton->click();
            });
        }
        // The heartbeat counts from the run's first file to its idle text: the listing before it is
        // the Open command's. The bar shows a long text cut in its middle; its accessible name is the
        // whole text.
        QObject::connect(window->windowStatusBar, &QStatusBar::messageChanged, window, [&] {
            const QString text = window->windowStatusBar->accessibleName();
            if (text.startsWith(QStringLiteral("Extracting File: ")) && !unpacking) {
                unpacking = true;
                listedAt = Seconds(clock);
                heartbeat.Start();
            } else if (unpacking && !text.startsWith(QStringLiteral("Extracting File: "))) {
                unpacking = false;
                heartbeat.Stop();
            }
        });
        QTimer::singleShot(0, window, [&] {
            clock.start();
            window->Start({"--unpack-here", package});
        });
        QApplication::exec();
    } else if (mode == "keys" || mode == "show") {
        QTimer::singleShot(0, window, [&] {
            window->Start({package});
            PreviewPaneView& pane = *window->previewView;
            EntryGrid* grid = window->grid;
            window->activateWindow();
            grid->setFocus();
            if (mode == "show") {
                const double before = ResidentMiB();
                clock.start();
                heartbeat.Start();
                QTest::keyClick(grid, Qt::Key_Space);
                while (!PaneDone(pane)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                seconds = Seconds(clock);
                // Held while shown: what stays once the decoder's own buffers are gone.
                QTest::qWait(300);
                growth = ResidentMiB() - before;
            } else {
                window->Core().PreviewToggled();  // F3, which the window takes as a shortcut
                while (!PaneDone(pane)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                const int rows = window->Core().Cells().Rows();
                heartbeat.Start();
                int presses = 0;
                QTimer press;
                press.setTimerType(Qt::PreciseTimer);
                press.setInterval(8);
                QObject::connect(&press, &QTimer::timeout, [&] {
                    QTest::keyClick(grid, Qt::Key_Down);
                    if (++presses == rows - 1) {
                        press.stop();
                        clock.start();
                    }
                });
                press.start();
                const std::string last = window->Core().Cells().Text(rows - 1, 1);
                while (presses < rows - 1 || !PaneDone(pane) ||
                       pane.Core().Shown().heading.rfind(last + ":", 0) != 0) {
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                }
                seconds = Seconds(clock);
            }
            finish();
            window->close();
            application.quit();
        });
        QApplication::exec();
    } else {
        std::fprintf(stderr, "no mode %s\n", mode.c_str());
        return 2;
    }
    delete window;
    return 0;
}

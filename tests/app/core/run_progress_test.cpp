// The run's counter, its stop text and its share of bytes.
#include <gtest/gtest.h>

#include "app/core/run_progress.h"

using namespace zuv::app;

namespace {

TEST(RunProgress, CountersStopTextAndShareOfBytes) {
    EXPECT_EQ(CounterText(3, 10), "3 of 10");
    EXPECT_EQ(StoppedText(2, 5), "Stopped: 2 of 5 files unpacked");
    EXPECT_EQ(StoppedText(0, 1), "Stopped: 0 of 1 file unpacked");
    EXPECT_EQ(Permille(0, 0), 1000);
    EXPECT_EQ(Permille(1, 3), 333);
    EXPECT_EQ(Permille(5, 5), 1000);
    EXPECT_EQ(Permille(1ull << 62, 1ull << 63), 500);
}

}  // namespace

// The scope guard undoes once, whether its scope ends by return or by exception.
#include <gtest/gtest.h>

#include <stdexcept>

#include "zuv/common/scope_guard_internal.h"

namespace zuv {
namespace {

TEST(ScopeGuard, UndoesOnceWhenTheScopeEnds) {
    int undone = 0;
    {
        const ScopeGuard guard([&] { ++undone; });
        EXPECT_EQ(undone, 0);
    }
    EXPECT_EQ(undone, 1);
}

TEST(ScopeGuard, UndoesWhenAnExceptionLeavesTheScope) {
    int undone = 0;
    auto fail = [&] {
        const ScopeGuard guard([&] { ++undone; });
        throw std::runtime_error("stop");
    };
    EXPECT_THROW(fail(), std::runtime_error);
    EXPECT_EQ(undone, 1);
}

}  // namespace
}  // namespace zuv

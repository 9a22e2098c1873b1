// The message of the zuv::Error that a call raises, or "(no failure)".
#pragma once

#include <string>

#include "zuv/common/errors.h"

namespace zuv::testing {

template <typename F>
std::string FailureOf(F&& call) {
    try {
        call();
    } catch (const zuv::Error& failure) {
        return failure.what();
    }
    return "(no failure)";
}

}  // namespace zuv::testing

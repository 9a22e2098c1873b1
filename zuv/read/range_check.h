// Table values are unsigned on disk but were always used as signed 32-bit numbers: a value of 2^31 or
// more cannot be one and fails with "Range check error".
#pragma once

#include <cstdint>
#include <limits>

#include "zuv/common/errors.h"

namespace zuv {

// Returns `value` as a signed 32-bit number; throws "Range check error" for 2^31 or more.
inline std::int32_t AsSigned32(std::uint32_t value) {
    if (value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) throw RangeCheckError();
    return static_cast<std::int32_t>(value);
}

}  // namespace zuv

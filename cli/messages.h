// The lines `zuv` writes on stderr, all with the tool's name in front, as command-line tools do.
#pragma once

#include <exception>
#include <string_view>

#include "zuv/common/entry_notices.h"

namespace zuv::cli {

// "zuv: MESSAGE" on stderr. Failures pass the library's text unchanged.
void PrintError(std::string_view message);

// "zuv: MESSAGE (DETAIL)" for a failure that ends a command: the library's text first, then, where the
// library knows more than its message says, the path and the system's reason.
void PrintFailure(const std::exception& failure);

// The warning for a stored entry that is skipped, with the reason.
void WarnSkipped(std::string_view storedName, SkipReason reason);

// The warning for damage that unpacking tolerates.
void WarnDamage(std::string_view storedName, ToleratedDamage damage);

}  // namespace zuv::cli

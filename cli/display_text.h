// Text that reaches a terminal or a log: stored names decoded, and nothing that could steer the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zuv::cli {

// A stored name as the user reads it: decoded to UTF-8 (AnsiToUtf8), with every control character
// (C0, DEL and C1) written as \xHH, so that a name can neither break a line of output apart nor send
// escape sequences to the terminal.
std::string DisplayName(std::string_view storedName);

// The same escaping for text that is UTF-8 already (paths formed from decoded names).
std::string EscapeControls(std::string_view utf8);

// Columns that UTF-8 text takes: one per code point (decoded names hold no wide characters).
std::size_t DisplayWidth(std::string_view utf8);

// The longest prefix of `utf8` that takes at most `columns` columns, cut between code points.
std::string_view FitToWidth(std::string_view utf8, std::size_t columns);

}  // namespace zuv::cli

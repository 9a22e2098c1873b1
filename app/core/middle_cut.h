// Text cut in its middle: the start and the end of a long name stay readable, with "…" between them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zuv::app {

// `text` (UTF-8) as it is when it has at most `characters` characters; otherwise its first and last
// characters around "…" (U+2026), `characters` in all. Never splits a character's bytes.
std::string CutInMiddle(std::string_view text, std::size_t characters);

}  // namespace zuv::app

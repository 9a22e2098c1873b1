// UTF-8, the text of names and messages on every system: one encoder and one decoder, so that every
// reader refuses the same byte sequences.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace zuv {

// Appends code point `c` (at most U+10FFFF, no surrogate) to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The character that starts at byte `at` of `bytes` (below its size), as decoded by Utf8CharacterAt.
struct Utf8Character {
    enum class Kind {
        Valid,  // `c` and `length` hold it
        Invalid,  // an overlong form, a surrogate, past U+10FFFF, a stray or missing continuation byte
        Cut,  // the start of a valid sequence that the end of `bytes` cuts short
    };
    Kind kind = Kind::Invalid;
    char32_t c = 0;
    std::size_t length = 0;
};
Utf8Character Utf8CharacterAt(std::span<const std::byte> bytes, std::size_t at);

}  // namespace zuv

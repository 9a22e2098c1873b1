// The one UTF-8 decoder refuses what UTF-8 forbids and tells a cut sequence from a wrong one; the
// encoder writes what the decoder reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuv/common/utf8_text.h"

namespace zuv {
namespace {

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> bytes;
    for (const int v : values) bytes.push_back(static_cast<std::byte>(v));
    return bytes;
}

TEST(Utf8Text, DecodesEachLengthAndRefusesWhatUtf8Forbids) {
    using Kind = Utf8Character::Kind;
    struct Case {
        std::vector<std::byte> bytes;
        Kind kind;
        char32_t c;
    };
    const Case cases[] = {
        {Bytes({0x41}), Kind::Valid, U'A'},
        {Bytes({0xC3, 0xA9}), Kind::Valid, U'\u00E9'},
        {Bytes({0xE2, 0x82, 0xAC}), Kind::Valid, U'\u20AC'},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), Kind::Valid, U'\U0001F600'},
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), Kind::Valid, U'\U0010FFFF'},
        {Bytes({0xC0, 0x80}), Kind::Invalid, 0},        // overlong NUL
        {Bytes({0xE0, 0x80, 0x80}), Kind::Invalid, 0},  // overlong
        {Bytes({0xED, 0xA0, 0x80}), Kind::Invalid, 0},  // a surrogate
        {Bytes({0xF4, 0x90}), Kind::Invalid, 0},        // past U+10FFFF, known from the second byte
        {Bytes({0x80}), Kind::Invalid, 0},              // a stray continuation byte
        {Bytes({0xC3, 0x41}), Kind::Invalid, 0},        // a missing continuation byte
        {Bytes({0xE2, 0x82}), Kind::Cut, 0},
        {Bytes({0xF0}), Kind::Cut, 0},
    };
    for (const Case& test : cases) {
        const Utf8Character got = Utf8CharacterAt(test.bytes, 0);
        EXPECT_EQ(got.kind, test.kind) << "first byte " << std::to_integer<int>(test.bytes[0]);
        if (test.kind == Kind::Valid) {
            EXPECT_EQ(got.c, test.c);
            EXPECT_EQ(got.length, test.bytes.size());
        }
    }
}

TEST(Utf8Text, WhatIsAppendedDecodesToTheSameCodePoint) {
    for (const char32_t c : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        std::string text;
        AppendUtf8(text, c);
        const Utf8Character back = Utf8CharacterAt(std::as_bytes(std::span(text.data(), text.size())), 0);
        EXPECT_EQ(back.kind, Utf8Character::Kind::Valid);
        EXPECT_EQ(back.c, c);
        EXPECT_EQ(back.length, text.size());
    }
}

}  // namespace
}  // namespace zuv

/*
 * Translates a POSIX extended regular expression into RE2 syntax by recursive descent, collecting
 * warnings where GNU grep would give them. EreReader moves a single cursor through the text.
 * Alternation splits it into branches, Branch reads each atom together with the repetitions that
 * follow it, and ReadAtom handles groups, anchors, escapes and bracket expressions. Punctuation
 * taken literally and every bracket member are rewritten as \x{...} code points, so no RE2
 * metacharacter is read by accident. Input that GNU rejects, and counts that RE2 cannot run, throw
 * PatternError with GNU's wording where there is one.
 */
#include "cli/grep_ere.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace zuv::cli {

namespace {

// RE2 repeats a piece at most this often; GNU allows 32,767 (RE_DUP_MAX).
constexpr long MostRe2Repeats = 1000;
constexpr long MostGnuRepeats = 32767;

constexpr std::array<std::string_view, 12> ClassNames = {"alpha", "digit", "alnum", "upper", "lower", "space",
                                                          "blank", "punct", "print", "graph", "cntrl", "xdigit"};

// A byte that cannot start a sequence (a continuation byte, or 0xF8 and above) counts as 1, so
// CodePoint then rejects it as invalid UTF-8.
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xf0 && lead < 0xf8) return 4;
    if (lead >= 0xe0) return lead < 0xf0 ? 3 : 1;
    if (lead >= 0xc0) return 2;
    return 1;
}

// Code point 0xE9 gives \x{e9}.
std::string Hex(char32_t codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "\\x{%x}", static_cast<unsigned>(codePoint));
    return text;
}

// ASCII letters, digits, "_" and multi-byte characters pass through unchanged. Any other ASCII
// character is escaped as hex, so "+" taken literally becomes \x{2b}.
std::string Literal(std::string_view character) {
    const unsigned char c = static_cast<unsigned char>(character[0]);
    if (c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
        return std::string(character);
    }
    return Hex(c);
}

// One piece of the output and whether a repetition may follow it as it stands.
struct Atom {
    std::string text;
    // False for anchors, word boundaries and atoms that already carry a repetition; a repetition
    // after such an atom first wraps it in (?:...).
    bool repeatable = true;
    bool lineStart = false;  // "^": a repetition after it has nothing to repeat, as at the start
};

struct Repetition {
    std::string text;
    std::string_view name;  // as GNU's warning names it
};

class EreReader {
public:
    EreReader(std::string_view ere, std::vector<std::string>& warnings) : ere_(ere), warnings_(warnings) {}

    // Only a ")" inside a group ends an alternation early; at the top it is a plain character.
    std::string Whole() { return Alternation(); }

private:
    bool AtEnd() const { return at_ >= ere_.size(); }

    // Each '|' is copied as it is, and an empty branch stays empty, so "a|" becomes "a|".
    std::string Alternation() {
        std::string out = Branch();
        while (!AtEnd() && ere_[at_] == '|') {
            ++at_;
            out += '|';
            out += Branch();
        }
        return out;
    }

    std::string Branch() {
        std::string out;
        while (!AtEnd()) {
            const char c = ere_[at_];
            // Inside a group, ")" ends the branch so that ReadAtom can close the group.
            if (c == '|' || (c == ')' && depth_ > 0)) break;
            // Every repetition after an atom is read with it: one here has nothing before it, which GNU
            // reads as a repetition of nothing.
            if (std::optional<Repetition> repetition = ReadRepetition()) {
                // "*a" gives the warning "* at start of expression" and translates to "a".
                warnings_.push_back(std::string(repetition->name) + " at start of expression");
                continue;
            }
            Atom atom = ReadAtom();
            while (std::optional<Repetition> repetition = ReadRepetition()) {
                if (atom.lineStart) {
                    warnings_.push_back(std::string(repetition->name) + " at start of expression");
                    continue;
                }
                // "a*+" becomes "(?:a*)+" and "$?" becomes "(?:$)?".
                if (!atom.repeatable) atom.text = "(?:" + atom.text + ")";
                atom.text += repetition->text;
                atom.repeatable = false;  // a second repetition repeats the first one's group
            }
            out += atom.text;
        }
        return out;
    }

    // A count: {m}, {m,}, {,n}, {m,n}. Whatever else follows "{" leaves it a plain character.
    std::optional<Repetition> ReadCount() {
        // The scan starts just past "{", on a local cursor, so at_ moves only once a whole count
        // has been read.
        std::size_t at = at_ + 1;
        auto number = [&]() -> std::optional<long> {
            const std::size_t start = at;
            long value = 0;
            while (at < ere_.size() && ere_[at] >= '0' && ere_[at] <= '9') {
                // The value is capped at one more than the GNU limit, so a long run of digits
                // cannot overflow and is still reported as too big.
                value = std::min(value * 10 + (ere_[at] - '0'), MostGnuRepeats + 1);
                ++at;
            }
            if (at == start) return std::nullopt;
            return value;
        };
        const std::optional<long> low = number();
        std::optional<long> high = low;
        bool comma = false;
        if (at < ere_.size() && ere_[at] == ',') {
            comma = true;
            ++at;
            high = number();
        }
        // "{}" or "{x" returns nothing and leaves at_ where it was. ReadAtom then reads "{" as the
        // literal \x{7b}.
        if (at >= ere_.size() || ere_[at] != '}' || (!low && !comma)) return std::nullopt;
        at_ = at + 1;
        const long from = low.value_or(0);
        // GNU's checks come before the engine's: "{99999}" is too big, "{5,2}" has invalid
        // content, and "{2000}" fails only on the 1000 limit.
        if (from > MostGnuRepeats || (high && *high > MostGnuRepeats)) throw PatternError("Regular expression too big");
        if (high && *high < from) throw PatternError("Invalid content of \\{\\}");
        if (from > MostRe2Repeats || (high && *high > MostRe2Repeats)) {
            throw PatternError("a count above 1000 in {...}: the engine repeats a piece at most 1000 times");
        }
        // A missing low bound is written as 0, so "{,3}" becomes "{0,3}" while "{2,}" and "{4}"
        // stay as they are.
        std::string text = "{" + std::to_string(from) + (comma ? "," : "") +
                           (comma && high ? std::to_string(*high) : "") + "}";
        return Repetition{std::move(text), "{...}"};
    }

    std::optional<Repetition> ReadRepetition() {
        if (AtEnd()) return std::nullopt;
        switch (ere_[at_]) {
            case '*': ++at_; return Repetition{"*", "*"};
            case '+': ++at_; return Repetition{"+", "+"};
            case '?': ++at_; return Repetition{"?", "?"};
            case '{': return ReadCount();
            default: return std::nullopt;
        }
    }

    std::string_view Character() {
        // The length is clamped, so a sequence cut short at the end of the pattern cannot read
        // past the end.
        const std::size_t length = std::min(Utf8Length(static_cast<unsigned char>(ere_[at_])), ere_.size() - at_);
        const std::string_view character = ere_.substr(at_, length);
        at_ += length;
        return character;
    }

    Atom ReadAtom() {
        const char c = ere_[at_];
        switch (c) {
            case '(': {
                ++at_;
                ++depth_;
                std::string inner = Alternation();
                // Alternation stops at ")" or at the end, and only the end means the group was
                // never closed; the step after it passes the ")".
                if (AtEnd()) throw PatternError("Unmatched ( or \\(");
                ++at_;
                --depth_;
                return {"(?:" + inner + ")"};
            }
            case '.': ++at_; return {"."};
            case '^': ++at_; return {"^", false, true};
            case '$': ++at_; return {"$", false};
            case '[': return {Bracket()};
            case '\\': return Escape();
            default: return {Literal(Character())};
        }
    }

    Atom Escape() {
        ++at_;
        if (AtEnd()) throw PatternError("Trailing backslash");
        const char c = ere_[at_];
        if (c >= '1' && c <= '9') {
            throw PatternError(std::string("a back-reference (\\") + c +
                               ") is not supported: no engine that runs in linear time can match one");
        }
        switch (c) {
            // These classes keep their meaning, and RE2 accepts them as they are.
            case 'w': case 'W': case 's': case 'S': ++at_; return {std::string("\\") + c};
            case 'b': case 'B': ++at_; return {std::string("\\") + c, false};
            // Word starts and ends: RE2 knows only the boundary, which is the same wherever the
            // character after \< or before \> is a word character.
            case '<': case '>': ++at_; return {"\\b", false};
            // The start and end of the text searched, which is one line.
            case '`': ++at_; return {"^", false};
            case '\'': ++at_; return {"$", false};
            // Any other escaped character is literal: "\." becomes \x{2e} and "\n" becomes "n".
            default: return {Literal(Character())};
        }
    }

    char32_t CodePoint() {
        const std::string_view character = Character();
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
        if (character.size() == 1) {
            if (byte(0) >= 0x80) throw PatternError("the pattern is not valid UTF-8");
            return byte(0);
        }
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        char32_t value = byte(0) & (0x7f >> character.size());
        for (std::size_t i = 1; i < character.size(); ++i) {
            if ((byte(i) & 0xc0) != 0x80) throw PatternError("the pattern is not valid UTF-8");
            value = (value << 6) | (byte(i) & 0x3f);
        }
        return value;
    }

    // One character of a bracket expression, or a collating element [.c.] or [=c=] of one character.
    char32_t BracketCharacter() {
        // A collating element such as "[.a.]" or "[=a=]" must hold exactly one code point, and it
        // stands for that code point.
        if (ere_.substr(at_, 2) == "[." || ere_.substr(at_, 2) == "[=") {
            const std::string close = std::string(1, ere_[at_ + 1]) + "]";
            const std::size_t end = ere_.find(close, at_ + 2);
            if (end == std::string_view::npos) throw PatternError("Unmatched [, [^, [:, [., or [=");
            const std::size_t start = at_ + 2;
            at_ = start;
            if (end == start) throw PatternError("Invalid collation character");
            const char32_t value = CodePoint();
            if (at_ != end) throw PatternError("Invalid collation character");
            at_ = end + 2;
            return value;
        }
        return CodePoint();
    }

    std::string Bracket() {
        const std::size_t open = at_;
        ++at_;
        std::string out = "[";
        if (!AtEnd() && ere_[at_] == '^') {
            out += '^';
            ++at_;
        }
        const std::size_t contentStart = at_;
        bool first = true;
        for (;;) {
            if (AtEnd()) throw PatternError("Unmatched [, [^, [:, [., or [=");
            // A "]" that comes first, right after "[" or "[^", is a member, so "[]a]" matches "]"
            // or "a".
            if (ere_[at_] == ']' && !first) break;
            first = false;
            if (ere_.substr(at_, 2) == "[:") {
                const std::size_t end = ere_.find(":]", at_ + 2);
                if (end == std::string_view::npos) throw PatternError("Unmatched [, [^, [:, [., or [=");
                const std::string_view name = ere_.substr(at_ + 2, end - at_ - 2);
                if (std::find(ClassNames.begin(), ClassNames.end(), name) == ClassNames.end()) {
                    throw PatternError("Invalid character class name");
                }
                out += "[:" + std::string(name) + ":]";
                at_ = end + 2;
                continue;
            }
            const char32_t low = BracketCharacter();
            // A "-" just before the closing "]" is not a range, so "[a-]" becomes [\x{61}\x{2d}].
            if (at_ + 1 < ere_.size() && ere_[at_] == '-' && ere_[at_ + 1] != ']') {
                ++at_;
                const char32_t high = BracketCharacter();
                // Range ends are compared as code points; "[z-a]" throws.
                if (high < low) throw PatternError("Invalid range end");
                out += Hex(low) + "-" + Hex(high);
            } else {
                out += Hex(low);
            }
        }
        const std::string_view content = ere_.substr(contentStart, at_ - contentStart);
        ++at_;
        // Content that begins and ends with ":", as in "[:space:]", is taken as a class written
        // without its outer brackets.
        if (content.size() >= 2 && content.front() == ':' && content.back() == ':' && ere_[open + 1] != '^') {
            throw PatternError("character class syntax is [[:space:]], not [:space:]");
        }
        return out + "]";
    }

    std::string_view ere_;
    std::vector<std::string>& warnings_;
    // Byte offset of the next unread character; every reader advances it past what it consumes.
    std::size_t at_ = 0;
    // Number of open groups; while it is above zero, ")" closes a group rather than being a
    // literal.
    int depth_ = 0;
};

}  // namespace

// The whole input is read as one alternation at depth 0. A ")" left over at the top therefore goes
// through as a literal \x{29} instead of ending the pattern.
TranslatedEre TranslateEre(std::string_view ere) {
    TranslatedEre translated;
    EreReader reader(ere, translated.warnings);
    translated.re2 = reader.Whole();
    return translated;
}

}  // namespace zuv::cli

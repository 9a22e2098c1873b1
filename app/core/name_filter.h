// The filter of the window's grid: which stored names the text the user typed keeps in view.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zuv::app {

class NameFilter {
public:
    // No filter: every name is kept.
    NameFilter() = default;
    // Text (UTF-8) with "*", "?" or "[" is a shell pattern over the whole name, read by
    // zuv::MatchesPattern as `zuv extract` reads its patterns; other text keeps the names that hold it.
    // Both ignore the case of ASCII letters. Empty text is no filter, and so is a pattern that is not
    // valid (a "[" that opens no set): it keeps every name.
    explicit NameFilter(std::string text);

    bool Active() const { return !text_.empty() && valid_; }
    // False for a pattern with a "[" that opens no set (zuv::HasUnclosedSet).
    bool Valid() const { return valid_; }
    const std::string& Text() const { return text_; }
    // Whether the stored name (as stored, in the package's 8-bit code page) is kept. Not thread-safe:
    // it folds names into a buffer of its own.
    bool Keeps(std::string_view storedName) const;

private:
    std::string text_;
    std::string folded_;  // the text with ASCII letters in lower case
    bool pattern_ = false;
    bool valid_ = true;
    // Runs of ordinary characters in the pattern before its first "[" or "\": a name the pattern
    // matches holds each of them, so a name without one needs no matching.
    std::vector<std::string> required_;
    mutable std::string name_;
};

}  // namespace zuv::app

// GNU grep's extended regular expressions, read as GNU grep 3.8 reads them and written in the syntax
// of RE2, the linear-time engine that runs them: the GNU extensions \w \W \s \S \b \B \< \> \` \'
// and {,n}; ")" without "(" and "{" that starts no count as plain characters; "*", "+", "?" or a
// count with nothing before it as nothing, with GNU's warning. Back-references are refused: no
// engine that runs in linear time can match them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zuv::cli {

// A pattern that does not parse; the message names what is wrong.
class PatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TranslatedEre {
    std::string re2;                    // RE2 syntax, to be compiled with never_nl and longest_match
    std::vector<std::string> warnings;  // GNU grep's warnings, such as "* at start of expression"
};

// Throws PatternError.
TranslatedEre TranslateEre(std::string_view ere);

}  // namespace zuv::cli

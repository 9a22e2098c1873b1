// The text a failure's message box shows.
#pragma once

#include <string>
#include <string_view>

namespace zuv::app {

// The message with "." appended when it is not empty and its last character's code lies above that of
// "." (so "error" gets one, "error.", "error)" and "error!" do not). The message is UTF-8: a name's
// last character of two or more bytes counts as above ".".
std::string FailureText(std::string_view message);

}  // namespace zuv::app

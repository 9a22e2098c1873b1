// The window core speaks UTF-8; the Win32 controls speak UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace zuv::app {

// `text` in UTF-16; a byte that is no part of valid UTF-8 becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
// `text` in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

}  // namespace zuv::app

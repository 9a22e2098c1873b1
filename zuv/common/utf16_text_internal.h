// UTF-16, the text of Windows' wide-character calls. Windows builds only.
#pragma once

#include <string>
#include <string_view>

namespace zuv {

// Returns UTF-16 text as UTF-8; a unit that is no character becomes U+FFFD. Never throws but
// std::bad_alloc.
std::string Utf16ToUtf8(std::wstring_view wide);

}  // namespace zuv

/*
 * Forwards to the native layer's decoding, so every caller shares one code-page choice.
 */
#include "zuv/io/ansi_text.h"

#include "zuv/io/native_file_internal.h"

namespace zuv {

std::string AnsiToUtf8(std::string_view ansi) { return native::AnsiCodePageToUtf8(ansi); }

}  // namespace zuv

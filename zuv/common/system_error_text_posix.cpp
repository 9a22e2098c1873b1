// The system's description of an error on POSIX: strerror's text.
#include "zuv/common/errors.h"

#include <cctype>
#include <cstring>

namespace zuv {

std::string SystemErrorText(int osError) {
    std::string text = std::strerror(osError);
    while (!text.empty() && (text.back() == '.' || std::isspace(static_cast<unsigned char>(text.back())))) {
        text.pop_back();
    }
    return text;
}

}  // namespace zuv

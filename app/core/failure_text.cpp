/*
 * Makes a message box's text from a failure message, adding a closing full stop when needed.
 */
#include "app/core/failure_text.h"

namespace zuv::app {

std::string FailureText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace zuv::app

/*
 * Puts the prefix "zuv: " on every line the tool writes to stderr. Failures have their control
 * characters escaped, and a library Error's detail is added in parentheses. Warnings about skipped
 * or damaged entries quote the stored name through DisplayName.
 */
#include "cli/messages.h"

#include <cstdio>
#include <string>

#include "cli/display_text.h"
#include "zuv/common/errors.h"

namespace zuv::cli {

void PrintError(std::string_view message) {
    std::string line = "zuv: ";
    line += message;
    line += '\n';
    // The prefix, the text and the newline are joined into one string and sent with a single
    // fputs.
    std::fputs(line.c_str(), stderr);
}

void PrintFailure(const std::exception& failure) {
    // Messages carry paths and names, which must not steer the terminal either.
    std::string message = EscapeControls(failure.what());
    // Only a zuv Error can add detail. Other exceptions, and Errors whose detail is empty, print
    // what() alone with no parentheses.
    if (const auto* error = dynamic_cast<const Error*>(&failure); error && !error->detail().empty()) {
        message += " (" + EscapeControls(error->detail()) + ")";
    }
    PrintError(message);
}

void WarnSkipped(std::string_view storedName, SkipReason reason) {
    PrintError("skipped \"" + DisplayName(storedName) + "\": " + SkipReasonText(reason));
}

void WarnDamage(std::string_view storedName, ToleratedDamage damage) {
    PrintError("warning: \"" + DisplayName(storedName) + "\": " + ToleratedDamageText(damage));
}

}  // namespace zuv::cli

// Text for the user from a program without a console of its own (a Windows GUI program): to standard
// output where it is redirected (a file, a pipe), else to the console of the program that started
// it, else in an information box, since a program started from Explorer has nowhere else to say it.
#pragma once

#include <string>

namespace zuv::app {

// `text` is UTF-8, its lines ended by "\n"; false when it could not be written.
bool ShowTextForUser(const std::string& text);

}  // namespace zuv::app

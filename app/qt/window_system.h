// Connecting to the window system at start. Without a display, Qt ends the program from inside the
// QApplication constructor (a fatal message, then abort); here that becomes one line on standard
// error and exit status 1, and what Qt says on a start that succeeds still reaches its usual output.
#pragma once

#include <QApplication>
#include <memory>

namespace zuv::app {

// The program's application object, connected to its display; ends the process as above without one.
std::unique_ptr<QApplication> ConnectToWindowSystem(int& argc, char* argv[]);

}  // namespace zuv::app

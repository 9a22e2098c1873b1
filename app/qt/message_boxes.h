// The window's message boxes: the stop box of a failed command, the warning of skipped names and the
// question before a file that would run as a program is opened.
#pragma once

#include <QString>

class QWidget;

namespace zuv::app {

// Caption "ZUV Unpacker", stop icon, one OK button, `text` as it is; returns when OK is pressed. A drag
// or a pressed button that the failure interrupted is abandoned first, not left holding the mouse.
void ShowFailureBox(QWidget* owner, const QString& text);

// Caption "ZUV Unpacker", warning icon, one OK button; `details`, when not empty, in the box's details.
void ShowWarningBox(QWidget* owner, const QString& text, const QString& details);

// Caption "ZUV Unpacker", warning icon, Yes and No with No the default (Enter, Esc and the close box give
// No): true for Yes.
bool AskWarningQuestion(QWidget* owner, const QString& text);

}  // namespace zuv::app

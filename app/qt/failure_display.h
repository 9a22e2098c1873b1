// The one place where a command's failure reaches the user.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// The text the message box shows: the message with "." appended when it is not empty and its last
// character's code lies above that of "." (so "error" gets one, "error.", "error)" and "error!" do not).
QString FailureText(const QString& message);

// The stop box with the caption "ZUV Unpacker" and a single OK button; returns when OK is pressed.
void ShowFailure(QWidget* owner, const QString& message);

// Runs a command; a failure that escapes it ends the command there and is shown by ShowFailure,
// after which the window carries on. Commands themselves catch nothing.
void RunCommand(QWidget* owner, const std::function<void()>& command);

// Tells the user, once at the end of an unpack, which stored files were not written: names that would
// have left the package folder, and entries below a link in the package folder.
#pragma once

#include <vector>

#include "app/unpack_progress.h"

class QWidget;

void ShowSkippedNames(QWidget* owner, const std::vector<SkippedName>& skipped);

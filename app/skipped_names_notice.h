// Tells the user, once at the end of an unpack, which stored files were not written because their
// names would have left the package folder.
#pragma once

#include <vector>

#include "zuv/unpack.h"

class QWidget;

void ShowSkippedNames(QWidget* owner, const std::vector<zuv::SkippedEntry>& skipped);

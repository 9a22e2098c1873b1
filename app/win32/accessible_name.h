// A control's name for screen readers, where the control's own text does not give it: an edit box
// names itself after a label, and a progress bar after whatever precedes it.
#pragma once

#include <windows.h>

#include <string>

namespace zuv::app {

// Sets `control`'s accessible name through the system's annotation service (MSAA's IAccPropServices);
// the thread has COM started. Where the service is missing, the control keeps the name the system
// gives it.
void SetAccessibleName(HWND control, const std::wstring& name);

}  // namespace zuv::app

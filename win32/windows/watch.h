// What the host sees of a watched module's calls (see win32::WatchModule).
#pragma once

#include <string>

#include "win32/windows.h"

namespace win32::windows {

// The request of the save dialog a watched module has open, or none, and the current folder
// when it was asked for (the dialog moves the current folder while it is open).
const OPENFILENAMEA* SaveRequest();
const std::string& SaveRequestFolder();
// Forgets how a destroyed dialog ended.
void ForgetEnd(HWND dialog);

}  // namespace win32::windows

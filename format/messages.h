// Modal messages the writer and the records show, owned by the active window with an OK button.
#pragma once

constexpr const char* kErrorTitle = "Quorvex Error";
constexpr const char* kInfoTitle = "Quorvex Information";
constexpr const char* kStreamErrorTitle = "Error";
constexpr const char* kAppErrorTitle = "Application Error";

void ShowMessage(const char* text, const char* title);
// How many failure messages (any title but kInfoTitle) have been shown so far: a writer that
// compares it before and after a file knows whether any part of the file failed.
int FailureMessageCount();
inline void ShowError(const char* text) { ShowMessage(text, kErrorTitle); }
// A line for the debugger output.
void DebugOutput(const char* text);

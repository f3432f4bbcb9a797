// Modal messages the writer and the records show, owned by the active window with an OK button.
#pragma once

#include <functional>

constexpr const char* kErrorTitle = "Quorvex Error";
constexpr const char* kInfoTitle = "Quorvex Information";
constexpr const char* kStreamErrorTitle = "Error";
constexpr const char* kAppErrorTitle = "Application Error";

void ShowMessage(const char* text, const char* title);
// How many failure messages (any title but kInfoTitle) have been shown so far: a writer that
// compares it before and after a file knows whether any part of the file failed.
int FailureMessageCount();
inline void ShowError(const char* text) { ShowMessage(text, kErrorTitle); }
// While one lives, the messages go to its receiver instead of message boxes (an export that
// reports its messages, with no window); the previous receiver is back when it goes.
using MessageReceiver = std::function<void(const char* text, const char* title)>;
class ReceivedMessages {
 public:
  explicit ReceivedMessages(MessageReceiver receiver);
  ~ReceivedMessages();
  ReceivedMessages(const ReceivedMessages&) = delete;
  ReceivedMessages& operator=(const ReceivedMessages&) = delete;

 private:
  MessageReceiver previous;
};
// A line for the debugger output.
void DebugOutput(const char* text);

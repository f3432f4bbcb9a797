/*
 * Sends each message to the installed receiver, or to a modal box when there is none, and counts
 * the failures.
 */
#include "format/messages.h"

#include <cstring>
#include <utility>

#include "win32/windows.h"

namespace {
int failureMessages = 0;
MessageReceiver receiver;
}  // namespace

void ShowMessage(const char* text, const char* title) {
  // A null title counts as a failure too.
  if (!title || std::strcmp(title, kInfoTitle) != 0) ++failureMessages;
  if (receiver)
    receiver(text, title);
  else
    MessageBoxA(GetActiveWindow(), text, title, MB_OK);
}

// Scopes must end in reverse order of creation, since each restores the receiver it replaced.
ReceivedMessages::ReceivedMessages(MessageReceiver r) : previous(std::exchange(receiver, std::move(r))) {}
ReceivedMessages::~ReceivedMessages() { receiver = std::move(previous); }

int FailureMessageCount() { return failureMessages; }

void DebugOutput(const char* text) { OutputDebugStringA(text); }

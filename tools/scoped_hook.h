// A host hook (the message sink, the debugger output, the save dialog's answer, the modal
// driver) installed while the object lives; the previous one is put back when it goes.
#pragma once

#include <type_traits>
#include <utility>

template <class Hook>
class ScopedHook {
 public:
  // set is the hook's installer (win32::SetMessageSink, ...), which returns the previous hook.
  ScopedHook(Hook (*set)(Hook), std::type_identity_t<Hook> hook) : set(set), previous(set(std::move(hook))) {}
  ~ScopedHook() { set(std::move(previous)); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  Hook (*set)(Hook);
  Hook previous;
};

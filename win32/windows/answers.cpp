// The host's answers to the real windows of the plug-in. A hook on the host's thread sees every
// dialog as it is initialised: a message box (MessageBox's own dialog), the save dialog (a dialog of
// comdlg32) and a modal dialog of any other module. A short timer then acts in the dialog's
// own modal loop, once it is shown, as the user would: the message sink's button is pressed,
// the save handler's name is typed and saved, the modal driver runs. Debugger output is taken
// from the exception OutputDebugStringA raises. In interactive use nothing is answered.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "win32/host_hooks.h"
#include "win32/windows/watch.h"

namespace {

constexpr UINT kAnswerDelayMs = 10;  // lets the modal loop show the window first
constexpr int kShowTries = 100;
constexpr int kMessageBoxText = 0xFFFF;
constexpr int kMessageBoxIcon = 0x440;  // stc1
constexpr int kFileNameBox = 0x47C;     // cmb13

struct State {
  win32::MessageSink messageSink;
  win32::DebugSink debugSink;
  win32::SaveDialogHandler saveHandler;
  win32::ModalDriver modalDriver;
  bool interactive = false;
  HHOOK hook = nullptr;
  PVOID debugHandler = nullptr;
  std::map<UINT_PTR, std::pair<HWND, int>> timers;  // pending answers: the dialog, tries so far
  std::set<HWND> modal;
  HWND savingFrom = nullptr;  // the save dialog while its chosen name is being saved
};

State& S() {
  static State state;
  return state;
}

HMODULE InstanceOf(HWND window) { return reinterpret_cast<HMODULE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)); }

bool IsDialogOf(HWND window, const char* module) {
  HMODULE handle = GetModuleHandleA(module);
  return handle && InstanceOf(window) == handle;
}

// MessageBox makes its dialog from a template of its own, without a module's resources.
bool IsMessageBox(HWND window) { return !InstanceOf(window) || IsDialogOf(window, "user32.dll"); }
bool IsSaveDialog(HWND window) { return IsDialogOf(window, "comdlg32.dll"); }

HWND Owner(HWND window) { return GetWindow(window, GW_OWNER); }

void Press(HWND dialog, int id) {
  if (HWND button = GetDlgItem(dialog, id); button && IsWindowEnabled(button))
    SendMessageA(button, BM_CLICK, 0, 0);
  else
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The MB_ type of a shown message box, from its buttons and its icon.
UINT MessageBoxType(HWND box) {
  auto has = [box](int id) { return GetDlgItem(box, id) != nullptr; };
  UINT type = has(IDYES)      ? (has(IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO)
              : has(IDABORT)  ? MB_ABORTRETRYIGNORE
              : has(IDRETRY)  ? MB_RETRYCANCEL
              : has(IDCANCEL) ? MB_OKCANCEL
                              : MB_OK;
  const auto icon = reinterpret_cast<HICON>(SendDlgItemMessageA(box, kMessageBoxIcon, STM_GETICON, 0, 0));
  const struct {
    LPCSTR name;
    UINT type;
  } icons[] = {{IDI_HAND, MB_ICONHAND},
               {IDI_QUESTION, MB_ICONQUESTION},
               {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
               {IDI_ASTERISK, MB_ICONASTERISK}};
  for (const auto& i : icons)
    if (icon && icon == LoadIconA(nullptr, i.name)) type |= i.type;
  return type;
}

void AnswerMessageBox(HWND box) {
  // The save dialog's own questions (replace the file?) are answered yes: the name is chosen.
  if (S().savingFrom && Owner(box) == S().savingFrom) {
    Press(box, GetDlgItem(box, IDYES) ? IDYES : IDOK);
    return;
  }
  const std::string caption = win32::WindowText(box);
  const std::string text = win32::WindowText(GetDlgItem(box, kMessageBoxText));
  int answer = IDOK;
  if (S().messageSink) {
    win32::MessageSink sink = S().messageSink;  // a copy: the sink may install another
    answer = sink(Owner(box), text.c_str(), caption.c_str(), MessageBoxType(box));
  } else {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
  if (GetDlgItem(box, answer))
    Press(box, answer);
  else
    EndDialog(box, answer);
}

// The request as the shown dialog tells it, for a save dialog whose caller is not watched.
OPENFILENAMEA ShownRequest(HWND dialog, std::string& title) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Owner(dialog);
  title = win32::WindowText(dialog);
  ofn.lpstrTitle = title.c_str();
  ofn.nMaxFile = MAX_PATH;
  return ofn;
}

// The dialog reads a relative name in the folder it shows, and has made that folder the current
// one; the host means the folder that was current when the dialog was asked for.
std::string FullName(const char* name, const std::string& folder) {
  const bool relative = name[0] && name[0] != '\\' && name[0] != '/' && name[1] != ':';
  const std::string joined = relative && !folder.empty() ? folder + "\\" + name : std::string(name);
  std::vector<char> full(MAX_PATH, '\0');
  DWORD n = GetFullPathNameA(joined.c_str(), DWORD(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n + 1);
    n = GetFullPathNameA(joined.c_str(), DWORD(full.size()), full.data(), nullptr);
  }
  return n > 0 && n < full.size() ? std::string(full.data(), n) : joined;
}

void AnswerSaveDialog(HWND dialog) {
  std::string title;
  const OPENFILENAMEA* asked = win32::windows::SaveRequest();
  OPENFILENAMEA request = asked ? *asked : ShownRequest(dialog, title);
  // The handler writes into a buffer of the size the caller gave, starting with its name.
  std::vector<char> name(std::max<DWORD>(request.nMaxFile, 1), '\0');
  if (asked && asked->lpstrFile) std::snprintf(name.data(), name.size(), "%s", asked->lpstrFile);
  request.lpstrFile = name.data();
  request.nMaxFile = DWORD(name.size());
  win32::SaveDialogHandler handler = S().saveHandler;
  if (!handler || !handler(request)) {
    Press(dialog, IDCANCEL);
    return;
  }
  name.back() = '\0';
  const std::string typed = FullName(name.data(), asked ? win32::windows::SaveRequestFolder() : std::string());
  SendMessageA(dialog, CDM_SETCONTROLTEXT, kFileNameBox, reinterpret_cast<LPARAM>(typed.c_str()));
  HWND outer = std::exchange(S().savingFrom, dialog);
  Press(dialog, IDOK);
  S().savingFrom = outer;
  // A name the dialog refuses (its folder does not exist) leaves it shown: the host gives up.
  // (EndDialog hides a dialog that has ended.)
  if (IsWindow(dialog) && IsWindowVisible(dialog)) Press(dialog, IDCANCEL);
}

void RunModalDriver(HWND dialog) {
  if (win32::ModalDriver driver = S().modalDriver) driver(dialog);  // a copy: the driver may install another
  if (IsWindow(dialog) && !win32::DialogEnded(dialog)) SendMessageA(dialog, WM_CLOSE, 0, 0);
}

void Schedule(HWND dialog, int tries);

void CALLBACK Answer(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  auto it = S().timers.find(timer);
  if (it == S().timers.end()) return;
  const auto [dialog, tries] = it->second;
  S().timers.erase(it);
  if (!IsWindow(dialog) || win32::DialogEnded(dialog) || S().interactive) return;
  // The answer comes once the modal loop has shown the dialog, as a user sees it.
  if (!IsWindowVisible(dialog) && tries < kShowTries) {
    Schedule(dialog, tries + 1);
    return;
  }
  if (IsMessageBox(dialog))
    AnswerMessageBox(dialog);
  else if (IsSaveDialog(dialog))
    AnswerSaveDialog(dialog);
  else
    RunModalDriver(dialog);
}

void Initialised(HWND dialog) {
  // Rollup pages and other child dialogs are part of their window; they wait for no answer.
  if (S().interactive || (GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD)) return;
  HMODULE module = reinterpret_cast<HMODULE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  if (!IsMessageBox(dialog) && !IsSaveDialog(dialog)) {
    win32::WatchModule(module);  // its EndDialog tells when and how the dialog ended
    S().modal.insert(dialog);
  }
  Schedule(dialog, 0);
}

void Schedule(HWND dialog, int tries) {
  if (UINT_PTR timer = SetTimer(nullptr, 0, kAnswerDelayMs, Answer)) S().timers[timer] = {dialog, tries};
}

void Forget(HWND window) {
  S().modal.erase(window);
  win32::windows::ForgetEnd(window);
  for (auto it = S().timers.begin(); it != S().timers.end();)
    if (it->second.first == window) {
      KillTimer(nullptr, it->first);
      it = S().timers.erase(it);
    } else {
      ++it;
    }
}

LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (m->message == WM_INITDIALOG)
      Initialised(m->hwnd);
    else if (m->message == WM_NCDESTROY)
      Forget(m->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LONG CALLBACK DebugOutput(EXCEPTION_POINTERS* e) {
  const EXCEPTION_RECORD* r = e->ExceptionRecord;
  if (r->ExceptionCode != DBG_PRINTEXCEPTION_C || r->NumberParameters < 2 || !S().debugSink || S().interactive)
    return EXCEPTION_CONTINUE_SEARCH;
  win32::DebugSink sink = S().debugSink;
  sink(reinterpret_cast<const char*>(r->ExceptionInformation[1]));
  return EXCEPTION_CONTINUE_EXECUTION;
}

// The hook and the handler, on the first thread that uses the platform (the host's).
void Install() {
  State& s = S();
  if (!s.hook) s.hook = SetWindowsHookExA(WH_CALLWNDPROCRET, AfterMessage, nullptr, GetCurrentThreadId());
  if (!s.debugHandler) s.debugHandler = AddVectoredExceptionHandler(1, DebugOutput);
  win32::WatchModule(GetModuleHandleA(nullptr));
}

struct Installed {
  Installed() { Install(); }
  ~Installed() {
    if (S().hook) UnhookWindowsHookEx(S().hook);
    if (S().debugHandler) RemoveVectoredExceptionHandler(S().debugHandler);
  }
} installed;

// Installs a sink, handler or driver of the host (once the hook is in place) and returns the
// previous one.
template <class T>
T Replace(T State::*member, T value) {
  Install();
  return std::exchange(S().*member, std::move(value));
}

}  // namespace

namespace win32 {

MessageSink SetMessageSink(MessageSink sink) { return Replace(&State::messageSink, std::move(sink)); }
DebugSink SetDebugSink(DebugSink sink) { return Replace(&State::debugSink, std::move(sink)); }
SaveDialogHandler SetSaveDialogHandler(SaveDialogHandler handler) {
  return Replace(&State::saveHandler, std::move(handler));
}
ModalDriver SetModalDriver(ModalDriver driver) { return Replace(&State::modalDriver, std::move(driver)); }

void SetInteractive(bool interactive) {
  Install();
  S().interactive = interactive;
}

bool IsModalDialog(HWND window) { return S().modal.count(window) != 0; }

}  // namespace win32

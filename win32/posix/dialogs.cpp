// Windows, dialogs and controls of the POSIX stand-in platform, and the string tables of
// loaded modules. Everything runs on the caller's thread: a message is one call of the dialog
// procedure, a control's own state is kept here.
#include "win32/host_hooks.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Dialog base units of the platform's dialog font (pixels per 4 horizontal, 8 vertical units).
constexpr LONG kBaseX = 6;
// Divisions drop the fraction: an edge at 14 vertical units lies at 14 * 13 / 8 = 22 pixels.
constexpr LONG kBaseY = 13;

// One record serves dialogs, controls and host windows alike. A window with a procedure gets its
// messages there; for the others className picks the handler, so check, items and selection matter
// only to some classes.
struct Window {
  HWND handle = nullptr;
  HWND parent = nullptr;  // the parent of a child, the owner of a top-level window
  std::vector<HWND> children;
  std::string className;
  std::string text;
  // Controls take their template's ID; dialogs and host windows keep -1.
  int id = -1;
  DWORD style = 0;
  RECT rect{};  // in the parent's client area for children, on the screen otherwise
  DLGPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  // Mirrors the WS_DISABLED bit of style; EnableWindow changes both together so that
  // GetWindowLongA agrees.
  bool enabled = true;
  UINT check = BST_UNCHECKED;
  std::vector<std::string> items;  // combo-box entries
  // -1 stands for no entry selected, which CB_GETCURSEL reports as CB_ERR.
  int selection = -1;
  bool modal = false;
  // Set by EndDialog, which leaves the window in the table; RunModal reads result and then
  // destroys it.
  bool ended = false;
  INT_PTR result = 0;
  std::string typeface;  // a dialog's font
  int pointSize = 0;
};

// Owns every window. The records are held by pointer, so a Window* stays valid while others are
// added or removed, until its own entry is erased.
std::map<HWND, std::unique_ptr<Window>>& windows() {
  static std::map<HWND, std::unique_ptr<Window>> table;
  return table;
}

// The handle is only compared as a key and never dereferenced, so null or an unknown handle gives
// nullptr. Code that has run a dialog procedure must look its window up again, because the
// procedure may have destroyed it.
Window* Find(HWND h) {
  auto it = windows().find(h);
  return it == windows().end() ? nullptr : it->second.get();
}

win32::ModalDriver& modalDriver() {
  static win32::ModalDriver driver;
  return driver;
}

// The handle is the record's own address. An unknown parent is stored as null, and the new window
// is not added to the parent's children: that is left to the caller, since an owned top-level
// window must not appear there.
Window* NewWindow(HWND parent) {
  auto w = std::make_unique<Window>();
  Window* raw = w.get();
  raw->handle = reinterpret_cast<HWND>(raw);
  raw->parent = Find(parent) ? parent : nullptr;
  windows()[raw->handle] = std::move(w);
  return raw;
}

// Scales the far edges rather than the sizes, so that controls which touch in dialog units also
// touch in pixels. With x = 1 and cx = 1 the edges are 6 / 4 = 1 and 12 / 4 = 3, a width of 2,
// where scaling cx alone would give 1.
RECT DialogUnitsToPixels(short x, short y, short cx, short cy) {
  return RECT{LONG(x) * kBaseX / 4, LONG(y) * kBaseY / 8, (LONG(x) + cx) * kBaseX / 4, (LONG(y) + cy) * kBaseY / 8};
}

bool IsClass(const Window* w, const char* name) { return w && w->className == name; }
DWORD ButtonType(const Window* w) { return w->style & BS_TYPEMASK; }

// size counts the terminating NUL: "Cancel" into a buffer of 4 stores "Can" and returns 3. A null
// buffer or a size of 0 writes nothing, which also keeps size - 1 from wrapping.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || size == 0) return 0;
  size_t n = std::min(text.size(), size_t(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return LRESULT(n);
}

// The messages every window understands.
LRESULT DefaultWindowMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return TRUE;
    case WM_GETTEXT:
      return CopyText(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    default:
      return 0;
  }
}

LRESULT ButtonMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_GETCHECK:
      return w->check;
    case BM_SETCHECK:
      w->check = UINT(wParam);
      return 0;
    default:
      return DefaultWindowMessage(w, msg, wParam, lParam);
  }
}

LRESULT EditMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == EM_SETREADONLY) {
    // The flag lives in style, where TypeText looks for it. It holds back only the user's typing;
    // WM_SETTEXT still changes the text.
    w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
    return TRUE;
  }
  return DefaultWindowMessage(w, msg, wParam, lParam);
}

LRESULT ComboMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int count = int(w->items.size());
  // wParam is unsigned; going through the signed type turns the caller's -1 back into -1, so the
  // range checks below catch it.
  const int index = int(static_cast<LONG_PTR>(wParam));
  switch (msg) {
    case CB_ADDSTRING:
      w->items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
      return LRESULT(w->items.size() - 1);
    case CB_GETCOUNT:
      return count;
    case CB_GETCURSEL:
      return w->selection < 0 ? CB_ERR : w->selection;
    case CB_SETCURSEL:
      // An index out of range, -1 included, clears the selection and the shown text.
      if (index < 0 || index >= count) {
        w->selection = -1;
        w->text.clear();
        return CB_ERR;
      }
      w->selection = index;
      w->text = w->items[size_t(index)];
      return index;
    case CB_GETLBTEXT:
      if (index < 0 || index >= count || !lParam) return CB_ERR;
      std::strcpy(reinterpret_cast<char*>(lParam), w->items[size_t(index)].c_str());
      return LRESULT(w->items[size_t(index)].size());
    default:
      return DefaultWindowMessage(w, msg, wParam, lParam);
  }
}

// A control of another class, such as a label, still answers the text messages.
LRESULT ControlMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsClass(w, "Button")) return ButtonMessage(w, msg, wParam, lParam);
  if (IsClass(w, "Edit")) return EditMessage(w, msg, wParam, lParam);
  if (IsClass(w, "ComboBox")) return ComboMessage(w, msg, wParam, lParam);
  return DefaultWindowMessage(w, msg, wParam, lParam);
}

// The parent's procedure runs inside this call and may destroy the control, so callers change the
// control's state first and do not touch the pointer afterwards.
void Notify(Window* control, UINT code) {
  if (!control->parent) return;
  SendMessageA(control->parent, WM_COMMAND, MAKEWPARAM(control->id, code), reinterpret_cast<LPARAM>(control->handle));
}

// A control the user can act on: present, enabled, in a dialog that takes input.
// A window takes input when it and every window it is a child of are enabled.
bool TakesInput(Window* w) {
  // The walk climbs only from children. An owned top-level dialog ends it, so the owner that
  // RunModal disabled does not block the dialog itself.
  for (; w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
    if (!w->enabled) return false;
  return true;
}

// The top-level window that holds h (h itself when it is one).
HWND RootOf(HWND h) {
  // A child whose parent is no longer in the table counts as its own root; an unknown h gives
  // null.
  Window* w = Find(h);
  while (w && (w->style & WS_CHILD) && Find(w->parent)) w = Find(w->parent);
  return w ? w->handle : nullptr;
}

// The shared gate of the user actions. It refuses a dialog that has already ended, even though its
// window still exists, and a control of the wrong class; IsClass also covers the control that was
// not found.
Window* UserControl(HWND dialog, int id, const char* className) {
  Window* dlg = Find(dialog);
  if (!dlg || dlg->ended || !TakesInput(dlg)) return nullptr;
  Window* w = Find(GetDlgItem(dialog, id));
  if (!IsClass(w, className) || !w->enabled) return nullptr;
  return w;
}

// Clears the other automatic radio buttons of w's group (from the last WS_GROUP control at or
// before w to the next one after it).
void ClearRadioGroup(Window* dialog, Window* w) {
  auto& kids = dialog->children;
  auto at = std::find(kids.begin(), kids.end(), w->handle);
  if (at == kids.end()) return;
  // With children A (WS_GROUP), B, C and D (WS_GROUP), a click on C moves first back to 0 and
  // stops last at 3, so A and B are cleared and D is left alone. Without any WS_GROUP the range is
  // the whole dialog.
  size_t pos = size_t(at - kids.begin());
  size_t first = pos;
  while (first > 0 && !(Find(kids[first])->style & WS_GROUP)) --first;
  size_t last = pos + 1;
  while (last < kids.size() && !(Find(kids[last])->style & WS_GROUP)) ++last;
  for (size_t i = first; i < last; ++i) {
    Window* other = Find(kids[i]);
    if (other != w && IsClass(other, "Button") && ButtonType(other) == BS_AUTORADIOBUTTON) other->check = BST_UNCHECKED;
  }
}

// Destroys h after everything that names it as parent, whether child or owned window. Each step
// that can run a dialog procedure is followed by a new lookup, since a WM_DESTROY handler may
// destroy further windows, h among them.
void DestroyTree(HWND h) {
  Window* w = Find(h);
  if (!w) return;
  // Owned and child windows go first, as the platform destroys them with their owner.
  std::vector<HWND> dependants;
  // Handles are gathered first because each recursive call erases from the map walked here.
  for (auto& [handle, other] : windows())
    if (other->parent == h) dependants.push_back(handle);
  for (HWND d : dependants) DestroyTree(d);
  w = Find(h);
  if (!w) return;
  // The window is still in the table while its procedure handles WM_DESTROY, but its controls are
  // already gone.
  if (w->proc) w->proc(h, WM_DESTROY, 0, 0);
  w = Find(h);
  if (!w) return;
  if (Window* parent = Find(w->parent)) {
    // The handle must leave the parent's list: GetDlgItem and others use Find on a listed child
    // without checking for null. An owned window is not in that list, and nothing is removed then.
    auto& kids = parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), h), kids.end());
  }
  windows().erase(h);
}

// Builds the dialog and all its controls before the procedure sees WM_INITDIALOG, so that the
// handler can already reach each control by ID.
HWND CreateFromTemplate(const win32::DialogResource& tmpl, HWND parent, DLGPROC proc, LPARAM param, HINSTANCE instance,
                        bool modal = false) {
  // A top-level window's owner is a top-level window: a child given as the owner stands for the
  // window that holds it.
  Window* dlg = NewWindow((tmpl.style & WS_CHILD) ? parent : RootOf(parent));
  dlg->modal = modal;
  dlg->className = "#32770";
  dlg->text = tmpl.caption ? tmpl.caption : "";
  dlg->typeface = tmpl.typeface ? tmpl.typeface : "";
  dlg->pointSize = tmpl.pointSize;
  dlg->style = tmpl.style;
  dlg->rect = DialogUnitsToPixels(tmpl.x, tmpl.y, tmpl.cx, tmpl.cy);
  dlg->proc = proc;
  dlg->instance = instance;
  dlg->enabled = !(tmpl.style & WS_DISABLED);
  // Only a child dialog is listed in its parent; an owned one is tied to its owner through its
  // parent field alone.
  if ((tmpl.style & WS_CHILD) && dlg->parent) Find(dlg->parent)->children.push_back(dlg->handle);
  HWND first = nullptr;
  for (int i = 0; i < tmpl.itemCount; ++i) {
    const win32::DialogItemResource& item = tmpl.items[i];
    Window* c = NewWindow(dlg->handle);
    c->className = item.className ? item.className : "";
    c->text = item.text ? item.text : "";
    c->id = WORD(item.id);  // a template holds 16 bits: no ID (-1) is 0xFFFF
    c->style = item.style;
    c->rect = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
    c->instance = instance;
    c->enabled = !(item.style & WS_DISABLED);
    dlg->children.push_back(c->handle);
    // The first control with WS_TABSTOP is handed to WM_INITDIALOG in wParam, null when there is
    // none.
    if (!first && (item.style & WS_TABSTOP)) first = c->handle;
  }
  // Kept apart because dlg may dangle once the procedure has run.
  HWND h = dlg->handle;
  if (proc) proc(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // A procedure that destroys its dialog during WM_INITDIALOG makes the creation return null.
  return Find(h) ? h : nullptr;
}

// Runs without a message loop: the driver acts as the user, then a dialog still open is closed,
// its result read and its windows destroyed. The result stays -1 when the dialog was destroyed
// before it could be read.
INT_PTR RunModal(const win32::DialogResource& tmpl, HWND parent, DLGPROC proc, LPARAM param, HINSTANCE instance) {
  const HWND owner = RootOf(parent);
  Window* ownerWindow = Find(owner);
  // The owner takes no input while the dialog is up.
  BOOL ownerWasDisabled = ownerWindow ? EnableWindow(owner, FALSE) : TRUE;
  HWND dialog = CreateFromTemplate(tmpl, parent, proc, param, instance, true);
  INT_PTR result = -1;
  if (dialog) {
    Window* w = Find(dialog);
    // A dialog that called EndDialog during WM_INITDIALOG never reaches the driver.
    if (w && !w->ended && modalDriver()) {
      win32::ModalDriver driver = modalDriver();  // a copy: the driver may install another
      driver(dialog);
    }
    w = Find(dialog);
    // SendMessageA turns a WM_CLOSE the procedure leaves alone into an IDCANCEL command, which
    // gives the procedure its chance to call EndDialog.
    if (w && !w->ended) SendMessageA(dialog, WM_CLOSE, 0, 0);
    w = Find(dialog);
    // A dialog that did not end even on WM_CLOSE counts as cancelled. The result must be read
    // before DestroyTree frees the record.
    if (w) result = w->ended ? w->result : IDCANCEL;
    DestroyTree(dialog);
  }
  // Only an owner that was enabled before is enabled again. For a second dialog opened on the same
  // owner ownerWasDisabled is TRUE, so the owner stays disabled until the first one closes. The
  // owner is looked up anew because it may have been destroyed meanwhile.
  if (ownerWindow && Find(owner) && !ownerWasDisabled) EnableWindow(owner, TRUE);
  return result;
}

}  // namespace

namespace win32 {

// dlsym gives null for a module without the resource symbol, which the lookups treat as having no
// resources.
const ModuleResources* FindModuleResources(HINSTANCE module) {
  if (!module) return nullptr;
  return static_cast<const ModuleResources*>(dlsym(module, kResourceSymbol));
}

const DialogResource* FindDialogResource(HINSTANCE module, LPCSTR name) {
  const ModuleResources* res = FindModuleResources(module);
  if (!res || !name) return nullptr;
  for (int i = 0; i < res->dialogCount; ++i) {
    const DialogResource& d = res->dialogs[i];
    // A name is either a small integer carried in the pointer or a string of decimal digits, so
    // 101 and "101" find the same dialog. The integer form must be tested first, as such a pointer
    // cannot be read as text.
    if (IS_INTRESOURCE(name) ? d.id == int(reinterpret_cast<UINT_PTR>(name)) : std::to_string(d.id) == name) return &d;
  }
  return nullptr;
}

HINSTANCE ModuleHandleOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return nullptr;
  // RTLD_NOLOAD yields a handle only for a module already loaded, but still adds a reference,
  // which dlclose gives back.
  void* h = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (!h) return nullptr;
  dlclose(h);  // the handle stays valid while the module is loaded
  return static_cast<HINSTANCE>(h);
}

HWND CreateDialogIndirect(const DialogResource& tmpl, HWND parent, DLGPROC proc, LPARAM param, HINSTANCE instance) {
  return CreateFromTemplate(tmpl, parent, proc, param, instance);
}

INT_PTR DialogBoxIndirect(const DialogResource& tmpl, HWND parent, DLGPROC proc, LPARAM param, HINSTANCE instance) {
  return RunModal(tmpl, parent, proc, param, instance);
}

HWND CreateHostWindow(const char* title, const RECT& rect, HWND parent) {
  Window* w = NewWindow(parent);
  w->className = "HostWindow";
  w->text = title ? title : "";
  // w->parent is null for an unknown parent as well, so the window then becomes a top-level one.
  w->style = WS_VISIBLE | (w->parent ? WS_CHILD : WS_OVERLAPPED);
  w->rect = rect;
  if (w->parent) Find(w->parent)->children.push_back(w->handle);
  return w->handle;
}

ModalDriver SetModalDriver(ModalDriver driver) { return std::exchange(modalDriver(), std::move(driver)); }

bool ClickButton(HWND dialog, int id) {
  Window* w = UserControl(dialog, id, "Button");
  // A group box shares the "Button" class but cannot be clicked.
  if (!w || ButtonType(w) == BS_GROUPBOX) return false;
  if (ButtonType(w) == BS_AUTOCHECKBOX) w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  // The check state is settled before Notify, so the dialog's handler already reads the new state.
  if (ButtonType(w) == BS_AUTORADIOBUTTON) {
    w->check = BST_CHECKED;
    ClearRadioGroup(Find(dialog), w);
  }
  Notify(w, BN_CLICKED);
  return true;
}

bool TypeText(HWND dialog, int id, const std::string& text) {
  Window* w = UserControl(dialog, id, "Edit");
  if (!w || (w->style & ES_READONLY)) return false;
  // Sets the text directly and then notifies; a WM_SETTEXT from the program sends no EN_CHANGE
  // here.
  w->text = text;
  Notify(w, EN_CHANGE);
  return true;
}

bool PickComboItem(HWND dialog, int id, int index) {
  Window* w = UserControl(dialog, id, "ComboBox");
  // Unlike CB_SETCURSEL, an index out of range leaves the selection as it was.
  if (!w || index < 0 || index >= int(w->items.size())) return false;
  w->selection = index;
  w->text = w->items[size_t(index)];
  Notify(w, CBN_SELCHANGE);
  return true;
}

std::string WindowText(HWND window) {
  Window* w = Find(window);
  return w ? w->text : std::string();
}

std::string ComboItemText(HWND combo, int index) {
  Window* w = Find(combo);
  if (!w || index < 0 || index >= int(w->items.size())) return {};
  return w->items[size_t(index)];
}

std::string WindowClassName(HWND window) {
  Window* w = Find(window);
  return w ? w->className : std::string();
}

bool IsModalDialog(HWND window) {
  Window* w = Find(window);
  return w && w->modal;
}

// result is written only when the dialog has ended; otherwise the caller's value is untouched.
bool DialogEnded(HWND dialog, INT_PTR* result) {
  Window* w = Find(dialog);
  if (!w || !w->ended) return false;
  if (result) *result = w->result;
  return true;
}

int ChildCount(HWND window) {
  Window* w = Find(window);
  return w ? int(w->children.size()) : 0;
}

HWND ChildAt(HWND window, int index) {
  Window* w = Find(window);
  return w && index >= 0 && index < int(w->children.size()) ? w->children[size_t(index)] : nullptr;
}

RECT ClientRectInParent(HWND control) {
  Window* w = Find(control);
  return w ? w->rect : RECT{};
}

RECT ClientArea(HWND window) {
  Window* w = Find(window);
  // Keeps the size and moves the corner to the origin: (10, 20, 110, 70) gives (0, 0, 100, 50).
  return w ? RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top} : RECT{};
}

bool DialogFont(HWND dialog, std::string* typeface, int* pointSize) {
  Window* w = Find(dialog);
  // Windows without a typeface, such as controls and host windows, return false with the outputs
  // unchanged. On success both pointers are written, so neither may be null.
  if (!w || w->typeface.empty()) return false;
  *typeface = w->typeface;
  *pointSize = w->pointSize;
  return true;
}

RECT DialogUnitsToPixels(HWND, RECT units) {
  // The helper takes a position and a size, so the edges are converted to those first.
  return ::DialogUnitsToPixels(short(units.left), short(units.top), short(units.right - units.left),
                               short(units.bottom - units.top));
}

// The stand-in platform has no screen, so there is no one to answer but the host, and it sees
// every call of every module itself.
void SetInteractive(bool) {}
void WatchModule(HMODULE) {}

}  // namespace win32

extern "C" {

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  const win32::DialogResource* tmpl = win32::FindDialogResource(instance, name);
  return tmpl ? CreateFromTemplate(*tmpl, parent, proc, param, instance) : nullptr;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  const win32::DialogResource* tmpl = win32::FindDialogResource(instance, name);
  // A missing template gives -1, the same value as a dialog that could not be created.
  return tmpl ? RunModal(*tmpl, parent, proc, param, instance) : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  Window* w = Find(dialog);
  if (!w) return FALSE;
  // Only marks the dialog. The window stays alive so that the procedure can return and the driver
  // can still ask DialogEnded; a dialog not run by RunModal is not destroyed by this.
  w->ended = true;
  w->result = result;
  return TRUE;
}

BOOL DestroyWindow(HWND h) {
  if (!Find(h)) return FALSE;
  DestroyTree(h);
  return TRUE;
}

BOOL IsWindow(HWND h) { return Find(h) ? TRUE : FALSE; }

HWND GetParent(HWND h) {
  Window* w = Find(h);
  return w ? w->parent : nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* dlg = Find(dialog);
  if (!dlg) return nullptr;
  // Searches direct children only, in template order; where several share an ID, as controls with
  // 0xFFFF do, the first is returned.
  for (HWND c : dlg->children)
    if (Find(c)->id == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND h) {
  Window* w = Find(h);
  return w ? w->id : 0;
}

LRESULT SendMessageA(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  if (!w) return 0;
  // Controls and host windows have no procedure and are answered by their class.
  if (!w->proc) return ControlMessage(w, msg, wParam, lParam);
  // A message the procedure handled answers with the dialog's message result, which is 0 here
  // (the procedure's own value only for WM_INITDIALOG).
  INT_PTR handled = w->proc(h, msg, wParam, lParam);
  if (handled) return msg == WM_INITDIALOG ? handled : 0;
  // What the platform's dialog procedure does with a message the dialog left alone.
  w = Find(h);
  // The procedure may have destroyed the window even though it returned 0.
  if (!w) return 0;
  if (msg == WM_CLOSE) {
    // A disabled Cancel button blocks the close; a dialog without one still receives the command,
    // with a null control handle.
    HWND cancel = GetDlgItem(h, IDCANCEL);
    if (!cancel || IsWindowEnabled(cancel))
      return SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    return 0;
  }
  return DefaultWindowMessage(w, msg, wParam, lParam);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A missing control gives a null handle, for which SendMessageA returns 0.
  return SendMessageA(GetDlgItem(dialog, id), msg, wParam, lParam);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND b = GetDlgItem(dialog, id);
  if (!b) return FALSE;
  SendMessageA(b, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND b = GetDlgItem(dialog, id);
  return b ? UINT(SendMessageA(b, BM_GETCHECK, 0, 0)) : 0;
}

// Works on an ID range, not on WS_GROUP: with first 10, last 12 and check 11, button 11 is set
// while 10 and 12 are cleared. No notification is sent.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  Window* dlg = Find(dialog);
  if (!dlg) return FALSE;
  for (HWND c : dlg->children) {
    Window* w = Find(c);
    if (w->id >= first && w->id <= last && IsClass(w, "Button"))
      w->check = w->id == check ? BST_CHECKED : BST_UNCHECKED;
  }
  return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? BOOL(SendMessageA(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  // A negative size is raised to 0, since as an unsigned WPARAM it would pass for a huge buffer.
  return UINT(SendMessageA(c, WM_GETTEXT, WPARAM(std::max(size, 0)), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextA(HWND h, LPSTR buffer, int size) {
  return int(SendMessageA(h, WM_GETTEXT, WPARAM(std::max(size, 0)), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND h) { return int(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0)); }

BOOL EnableWindow(HWND h, BOOL enable) {
  Window* w = Find(h);
  if (!w) return FALSE;
  // Returns the state before the call, TRUE when the window was disabled, which RunModal uses to
  // decide whether to enable the owner again.
  BOOL wasDisabled = w->enabled ? FALSE : TRUE;
  w->enabled = enable != FALSE;
  w->style = w->enabled ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND h) {
  Window* w = Find(h);
  return w && w->enabled ? TRUE : FALSE;
}

LONG GetWindowLongA(HWND h, int index) {
  Window* w = Find(h);
  return w && index == GWL_STYLE ? LONG(w->style) : 0;
}

BOOL GetWindowRect(HWND h, LPRECT rect) {
  Window* w = Find(h);
  if (!w || !rect) return FALSE;
  RECT r = w->rect;
  // A child's rectangle is moved by its parents' positions to screen coordinates.
  for (Window* p = (w->style & WS_CHILD) ? Find(w->parent) : nullptr; p;
       p = (p->style & WS_CHILD) ? Find(p->parent) : nullptr) {
    // A control at (10, 20) in a dialog at (100, 50) ends up at (110, 70). The walk stops after
    // the first top-level window, whose position is already on the screen.
    r.left += p->rect.left;
    r.right += p->rect.left;
    r.top += p->rect.top;
    r.bottom += p->rect.top;
  }
  *rect = r;
  return TRUE;
}

BOOL SetWindowPos(HWND h, HWND, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(h);
  if (!w) return FALSE;
  // With SWP_NOSIZE the size comes from the old rectangle and cx and cy are ignored.
  LONG width = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : cx;
  LONG height = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : cy;
  w->rect = RECT{x, y, x + width, y + height};
  return TRUE;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!buffer) return 0;
  const win32::ModuleResources* res = win32::FindModuleResources(instance);
  const char* text = nullptr;
  // The loop runs to the end, so the last of several entries with the same ID is used; a module
  // without resources skips it.
  for (int i = 0; res && i < res->stringCount; ++i)
    if (res->strings[i].id == id) text = res->strings[i].text;
  if (!text) {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  if (size == 0) {  // the caller receives a pointer to the resource itself
    *reinterpret_cast<const char**>(buffer) = text;
    return int(std::strlen(text));
  }
  // The copy is cut to size - 1 characters, and the return value is the number copied, not the
  // full length.
  return int(CopyText(text, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

}  // extern "C"

// The command panel: rollup pages are dialogs created from their module's templates, stacked
// top to bottom in the panel window in the order they are added. Each page is recorded.
#include <algorithm>

#include "host/scene/scene.h"
#include "host/shell/plugin_loader.h"
#include "win32/host_hooks.h"

namespace host {
namespace {
constexpr LONG kPanelWidth = 170;

// The command panel window, shared by every scene (the host has one).
HWND PanelWindow() {
  static HWND panel = win32::CreateHostWindow("Utilities", RECT{0, 0, kPanelWidth, 800});
  return panel;
}

// The top of the next page: below every open page of the scene.
LONG NextPageTop(const std::vector<Scene::RollupPage>& pages) {
  LONG top = 0;
  for (const Scene::RollupPage& page : pages) {
    if (page.deleted || !IsWindow(page.hwnd)) continue;
    const RECT r = win32::ClientRectInParent(page.hwnd);
    const LONG height = (page.flags & APPENDROLL_CLOSED) ? kRollupTitleHeight : kRollupTitleHeight + (r.bottom - r.top);
    top = std::max(top, r.top - kRollupTitleHeight + height);
  }
  return top;
}
}  // namespace

HWND Scene::AddRollupPage(HINSTANCE hInst, const char* dlgTemplate, DLGPROC dlgProc, const char* title, LPARAM param,
                          DWORD flags, int category) {
  HWND hwnd = CreateDialogParamA(hInst, dlgTemplate, PanelWindow(), dlgProc, param);
  if (!hwnd) return nullptr;
  SetWindowPos(hwnd, nullptr, 0, NextPageTop(rollupPages) + kRollupTitleHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RollupPage page;
  page.hwnd = hwnd;
  page.hInst = hInst;
  if (IS_INTRESOURCE(dlgTemplate))
    page.templateId = int(reinterpret_cast<UINT_PTR>(dlgTemplate));
  else if (dlgTemplate)
    page.templateName = dlgTemplate;
  page.proc = dlgProc;
  page.title = title ? title : "";
  page.param = param;
  page.flags = flags;
  page.category = category;
  rollupPages.push_back(page);
  return hwnd;
}

void Scene::DeleteRollupPage(HWND hRollup) {
  for (RollupPage& page : rollupPages)
    if (page.hwnd == hRollup && !page.deleted) {
      page.deleted = true;
      DestroyWindow(hRollup);
    }
}

void Scene::RollupMouseMessage(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  mouseMessages.push_back({hDlg, message, wParam, lParam});
}
}  // namespace host

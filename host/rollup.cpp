// Command panel rollup pages: recorded, each given a window handle of its own.
#include "host/scene.h"

namespace host {
namespace {
// The handles are plain numbers, not real windows: 0x10010, 0x10020 and so on. The counter is
// shared by all scenes, so two pages don't get the same one.
HWND NextRollupWindow() {
  static UINT_PTR next = 0x10000;
  next += 0x10;
  return reinterpret_cast<HWND>(next);
}
}  // namespace

HWND Scene::AddRollupPage(HINSTANCE hInst, const char* dlgTemplate, DLGPROC dlgProc, const char* title,
                          LPARAM param, DWORD flags, int category) {
  RollupPage page;
  page.hwnd = NextRollupWindow();
  page.hInst = hInst;
  // A small integer id may be passed in place of the name pointer, so this test must come before
  // the pointer is read as text.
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
  return page.hwnd;
}

// The page is only marked, so its record stays in the list. An unknown handle changes nothing.
void Scene::DeleteRollupPage(HWND hRollup) {
  for (RollupPage& page : rollupPages)
    if (page.hwnd == hRollup) page.deleted = true;
}

void Scene::RollupMouseMessage(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  mouseMessages.push_back({hDlg, message, wParam, lParam});
}
}  // namespace host

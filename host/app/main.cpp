// tarvold-host: the stand-in host as a Windows program for people. It loads a scene file (or
// an empty scene) and the plug-in folder, opens the exporter's utility panel as a real window
// and leaves everything to the person at the screen: the panel's buttons, the real save
// dialog, the preferences dialog and the message boxes. Closing the panel ends the program.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/scene/scene.h"
#include "host/scene_api.h"
#include "host/shell/plugin_loader.h"
#include "win32/host_hooks.h"

namespace {

constexpr Class_ID kExporterClass(0x6dd06f4c, 0x7289ef69);
constexpr int kPreferencesButton = 1004;
constexpr int kMargin = 4;

WNDPROC panelProc = nullptr;

// Closing the panel ends the program; the utility closes its pages itself.
LRESULT CALLBACK PanelProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return CallWindowProcA(panelProc, window, msg, wParam, lParam);
}

// Gives each page its title strip, hides the pages that start rolled up, and sizes the panel
// around what shows, at a place on the screen where a dialog centred over it fits too.
HWND ShowPanel(const host::Scene& scene) {
  HWND panel = nullptr;
  LONG bottom = 0, right = 0;
  for (const host::Scene::RollupPage& page : scene.rollupPages) {
    if (page.deleted || !IsWindow(page.hwnd)) continue;
    panel = GetParent(page.hwnd);
    const RECT r = win32::ClientRectInParent(page.hwnd);
    const bool closed = page.flags & APPENDROLL_CLOSED;
    const std::string title = (closed ? "+  " : "-  ") + page.title;
    HWND strip = CreateWindowExA(0, "Static", title.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_SUNKEN, r.left,
                                 r.top - host::kRollupTitleHeight, r.right - r.left, host::kRollupTitleHeight - 2,
                                 panel, nullptr, nullptr, nullptr);
    SendMessageA(strip, WM_SETFONT, SendMessageA(page.hwnd, WM_GETFONT, 0, 0), FALSE);
    if (closed) ShowWindow(page.hwnd, SW_HIDE);
    bottom = std::max(bottom, closed ? r.top : r.bottom);
    right = std::max(right, r.right);
  }
  if (!panel) return nullptr;
  RECT frame{0, 0, right + kMargin, bottom + kMargin};
  AdjustWindowRect(&frame, DWORD(GetWindowLongA(panel, GWL_STYLE)), FALSE);
  SetWindowPos(panel, nullptr, 420, 280, frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER);
  panelProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(panel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PanelProc)));
  ShowWindow(panel, SW_SHOW);
  return panel;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "The stand-in host for people: opens the exporter's utility panel as a real window, with the real save "
      "dialog, preferences dialog and message boxes. Closing the panel ends it. (The tests and tarvold use the "
      "automatic mode, in which the host answers every dialog.)",
      "tarvold-host");
  app.allow_windows_style_options(false);
  bool interactive = false, preferences = false;
  std::string scenePath, pluginDir, configDir;
  app.add_flag("--interactive", interactive, "Open the panel for the person at the screen (required)");
  app.add_flag("--preferences", preferences, "Open the preferences dialog at once, as its button does");
  app.add_option("--plugin-dir", pluginDir, "Folder of TarvoldMax.dlu and havokplugins.dlu (default: this program's)");
  app.add_option("--config-dir", configDir,
                 "Folder of the preferences file TarvoldMax.cfg (default: %APPDATA%\\tarvold, as for tarvold)");
  app.add_option("SCENE", scenePath, "Scene description file to export from (default: an empty scene)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (!interactive) {
    std::fprintf(stderr, "tarvold-host: give --interactive to open the panel (see --help)\n");
    return 2;
  }

  std::string error;
  std::unique_ptr<host::Scene> scene = scenePath.empty()
                                           ? host::LoadSceneText(R"({"version": 1})", "(no scene)", &error)
                                           : host::LoadSceneFile(scenePath, &error);
  if (!scene) {
    std::fprintf(stderr, "tarvold-host: %s\n", error.c_str());
    return 2;
  }
  if (pluginDir.empty()) pluginDir = host::ProgramFolder();
  if (configDir.empty()) {
    const char* appData = std::getenv("APPDATA");
    configDir = appData && *appData ? std::string(appData) + "\\tarvold" : pluginDir;
  }
  std::error_code ec;
  std::filesystem::create_directories(configDir, ec);
  scene->SetConfigDir(configDir);
  scene->MakeCurrent();

  win32::SetInteractive(true);
  host::PluginLoader loader;
  if (!loader.LoadPluginFolder(pluginDir, &error) || !loader.OpenUtility(kExporterClass, &error)) {
    std::fprintf(stderr, "tarvold-host: %s\n", error.c_str());
    return 1;
  }
  HWND panel = ShowPanel(*scene);
  if (!panel) {
    std::fprintf(stderr, "tarvold-host: the utility added no page to the panel\n");
    return 1;
  }
  if (preferences)
    if (HWND button = GetDlgItem(loader.RollupPage("Export"), kPreferencesButton)) PostMessageA(button, BM_CLICK, 0, 0);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // The pages take their keys (Tab, Enter) as dialogs do.
    bool forPage = false;
    for (const host::Scene::RollupPage& page : scene->rollupPages)
      if (!page.deleted && IsWindow(page.hwnd) && IsDialogMessageA(page.hwnd, &msg)) {
        forPage = true;
        break;
      }
    if (forPage) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  loader.CloseUtility();
  return 0;
}

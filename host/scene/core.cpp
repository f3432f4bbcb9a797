// The host's global functions: the current scene and what plug-ins ask of the host globally.
#include "host/scene/scene.h"

namespace host {
namespace {
Scene* current = nullptr;

// What the host shows when no scene file is loaded: an empty scene.
Scene& EmptyScene() {
  static Scene* empty = new Scene;  // lives to the end of the process
  return *empty;
}
}  // namespace

void SetCurrentScene(Scene* scene) { current = scene; }
Scene* CurrentScene() { return current; }
}  // namespace host

Interface* GetCOREInterface() { return host::CurrentScene() ? host::CurrentScene() : &host::EmptyScene(); }

namespace {
host::Scene& Active() { return *static_cast<host::Scene*>(GetCOREInterface()); }
}  // namespace

int GetTicksPerFrame() { return Active().ticksPerFrame; }
int GetFrameRate() { return Active().frameRate; }
double GetMasterScale(int type) { return Active().MasterScale(type); }
void InitCustomControls(HINSTANCE) {}
// Centres the child window over the parent window (both on the screen).
BOOL CenterWindow(HWND child, HWND parent) {
  RECT c{}, p{};
  if (!GetWindowRect(child, &c) || !GetWindowRect(parent, &p)) return FALSE;
  const LONG width = c.right - c.left, height = c.bottom - c.top;
  return SetWindowPos(child, nullptr, (p.left + p.right - width) / 2, (p.top + p.bottom - height) / 2, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER);
}

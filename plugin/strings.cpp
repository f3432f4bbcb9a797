/*
 * Holds the module handle and loads string resources through it.
 */
#include "plugin/plugin.h"

HINSTANCE hInstance = nullptr;

const char* GetString(int id) {
  static char buffer[256];
  if (!hInstance) return nullptr;
  return LoadStringA(hInstance, UINT(id), buffer, int(sizeof buffer)) ? buffer : nullptr;
}

/*
 * Holds the scene's nodes and answers the host interface's questions about them, colours,
 * progress, folders and units. Nodes made by NewNode belong to the scene, but have no parent until
 * AddChild links them. Progress and cancel calls are counted as they come in.
 */
#include "host/scene/scene.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
// The Windows runtime spells isatty with an underscore; descriptor 2 is standard error.
#define isatty _isatty
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

#include "host/scene/node.h"

namespace host {

Scene::Scene() : root(std::make_unique<Node>()) {
  root->name = "Scene Root";
  root->isRoot = true;
}

Scene::~Scene() {
  // Only the current scene clears the pointer, so destroying another one leaves the current scene
  // in place.
  if (CurrentScene() == this) SetCurrentScene(nullptr);
}

INode* Scene::GetRootNode() { return root.get(); }

Node* Scene::NewNode(std::string name) {
  ownedNodes.push_back(std::make_unique<Node>());
  Node* n = ownedNodes.back().get();
  n->name = std::move(name);
  nodes.push_back(n);
  return n;
}

INode* Scene::FindNode(std::string_view name) { return FindHostNode(name); }

// The match is exact, and among duplicate names the earliest in the list is returned.
Node* Scene::FindHostNode(std::string_view name) {
  for (Node* n : nodes)
    if (n->name == name) return n;
  return nullptr;
}

void Scene::MakeCurrent() { SetCurrentScene(this); }

Point3 Scene::GetBackGround(TimeValue, Interval& valid) {
  valid = FOREVER;
  return Point3(background.r, background.g, background.b);
}

Point3 Scene::GetAmbient(TimeValue, Interval& valid) {
  valid = FOREVER;
  return Point3(ambient.r, ambient.g, ambient.b);
}

HWND Scene::GetMAXHWnd() {
  // Only the address is used: a handle that is not null and stays the same, with no window behind
  // it.
  static char mainWindow;
  return reinterpret_cast<HWND>(&mainWindow);
}

BOOL Scene::ProgressStart(const char* title, BOOL, LPTHREAD_START_ROUTINE fn, LPVOID arg) {
  ++progressStarts;
  progressTitles.emplace_back(title ? title : "");
  if (isatty(STDERR_FILENO)) std::fprintf(stderr, "%s\n", title ? title : "");
  // fn runs to its end on the calling thread before this returns, and its result is dropped.
  if (fn) fn(arg);
  return TRUE;
}

void Scene::ProgressEnd() { ++progressEnds; }

BOOL Scene::GetCancel() {
  ++cancelQueries;
  // With cancelAfter = 2, the third query is the first to be cancelled by count; a negative value
  // turns the count off.
  if (cancelAfter >= 0 && cancelQueries > cancelAfter) return TRUE;
  return cancelled ? TRUE : FALSE;
}

const char* Scene::GetDir(int which) { return which == APP_PLUGCFG_DIR ? configDir.c_str() : "."; }

Animatable* Scene::FindUtility(SClass_ID sid, Class_ID cid) {
  for (Animatable* u : utilities)
    if (u->SuperClassID() == sid && u->ClassID() == cid) return u;
  return nullptr;
}

namespace {
// Metres per unit, indexed by the UNITS_ types.
constexpr double kMetres[] = {0.0254, 0.3048, 1609.344, 0.001, 0.01, 1.0};
}  // namespace

double Scene::MasterScale(int type) const {
  if (type < 0 || type > UNITS_METERS) return unitScale;
  // With unitScale 1, a system unit of 0.01 m asked for in metres gives 0.01. unitSystem must be a
  // valid index into the table.
  return unitScale * kMetres[unitSystem] / kMetres[type];
}

}  // namespace host

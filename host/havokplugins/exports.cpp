// The stand-in physics module: answers the two questions the exporter asks the physics
// plug-in, from the current scene of the stand-in host.
#include "host/scene/objects.h"
#include "host/scene/scene.h"
#include "sdk/maxconst.h"

#if defined(_WIN32)
#define PHYSICS_EXPORT extern "C" __declspec(dllexport)
#else
#define PHYSICS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The enabled collision groups of the physics world: the world utility's count. The buffers
// stay empty.
PHYSICS_EXPORT int GetEnabledCollisionGroups(void** buf1, void** buf2) {
  if (buf1) *buf1 = nullptr;
  if (buf2) *buf2 = nullptr;
  host::Scene* scene = host::CurrentScene();
  if (!scene) return 0;
  auto* world = dynamic_cast<host::HostUtility*>(scene->FindUtility(UTILITY_CLASS_ID, HK_WORLD_UTILITY_CLASS_ID));
  return world ? world->collisionGroups : 0;
}

// The disabled collision pairs of a collection: pair i is (a[i], b[i]). The tables grow with
// the host's allocator; the caller releases them.
PHYSICS_EXPORT int GetDisabledPairsInfo(INode* collection, Tab<INode*>* a, Tab<INode*>* b) {
  if (!collection || !a || !b) return 0;
  auto* helper = dynamic_cast<host::HostHelper*>(collection->EvalWorldState(0).obj);
  if (!helper) return 0;
  int n = 0;
  for (const auto& [first, second] : helper->disabledPairs) {
    INode* x = first;
    INode* y = second;
    if (a->Append(1, &x) < 0 || b->Append(1, &y) < 0) break;
    ++n;
  }
  // Both tables hold at least n entries, even when memory ran out half-way through a pair.
  a->SetCount(n);
  b->SetCount(n);
  return n;
}

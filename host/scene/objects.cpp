/*
 * Answers queries on scene objects from plain stored values, so the time arguments have no effect
 * on the results. Parameter getters look up an id and fall back to zero or null when it is absent
 * or of another kind. Procedural objects build a mesh on request, while lights and cameras copy
 * out their stored state.
 */
#include "host/scene/objects.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace host {

const Param* ParamBlock::Find(ParamID id, Param::Kind kind) const {
  auto it = params.find(id);
  return it != params.end() && it->second.kind == kind ? &it->second : nullptr;
}

// The whole part, held within the range of an int.
int ParamBlock::GetInt(ParamID id, TimeValue, int) {
  const Param* p = Find(id, Param::Number);
  // Clamping comes before the cast because converting an out-of-range double to int is undefined;
  // 2.9 gives 2.
  return p ? int(std::clamp(p->number, double(INT_MIN), double(INT_MAX))) : 0;
}

float ParamBlock::GetFloat(ParamID id, TimeValue, int) {
  const Param* p = Find(id, Param::Number);
  return p ? float(p->number) : 0.0f;
}

Point3 ParamBlock::GetPoint3(ParamID id, TimeValue, int) {
  const Param* p = Find(id, Param::Point);
  return p ? p->point : Point3();
}

INode* ParamBlock::GetINode(ParamID id, TimeValue, int tabIndex) {
  auto it = params.find(id);
  if (it == params.end() || (it->second.kind != Param::NodeRef && it->second.kind != Param::NodeTable)) return nullptr;
  const auto& nodes = it->second.nodes;
  return tabIndex >= 0 && size_t(tabIndex) < nodes.size() ? nodes[size_t(tabIndex)] : nullptr;
}

int ParamBlock::Count(ParamID id) {
  auto it = params.find(id);
  if (it == params.end()) return 0;
  // A parameter that is not a table counts as one, even a node reference.
  return it->second.kind == Param::NodeTable ? int(it->second.nodes.size()) : 1;
}

Object* ProceduralObject::ConvertToType(TimeValue, Class_ID obtype) {
  if (!CanConvertToType(obtype)) return nullptr;
  // Each call builds a fresh object; the smart pointer frees it if building throws, and release
  // hands it to the caller.
  auto tri = std::make_unique<TriObject>();
  BuildMesh(tri->mesh, generated);
  return tri.release();
}

Class_ID HostLight::ClassID() {
  switch (state.type) {
    case SPOT_LGT:
      return SPOT_CLASS_ID;
    case DIRECT_LGT:
      return DIRECT_CLASS_ID;
    case AMBIENT_LGT:
      return AMBIENT_CLASS_ID;
    default:
      return OMNI_CLASS_ID;
  }
}

RefResult HostLight::EvalLightState(TimeValue, Interval& valid, LightState* ls) {
  if (!ls) return REF_FAIL;
  *ls = state;
  // Nothing in the state is keyed, so it holds for all time; on failure valid is not written.
  valid = FOREVER;
  return REF_SUCCEED;
}

RefResult HostCamera::EvalCameraState(TimeValue, Interval& valid, CameraState* cs) {
  if (!cs) return REF_FAIL;
  *cs = state;
  valid = FOREVER;
  return REF_SUCCEED;
}

}  // namespace host

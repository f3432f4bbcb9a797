/*
 * Turns a model's Direct3D transforms and vectors back into the host's, in place. UndoDirect3D
 * walks the top-level object list and hands each record to Undo, which chooses by type tag what to
 * convert. Plain vectors go through SwapYZ, while transforms go through UndoTransform, which
 * starts from a guessed host matrix and tests it by running the forward pass on a copy. Where no
 * tried matrix gives the file's floats, the closest one found is still stored and a line goes to
 * notes.
 */
#include "tools/convert/undo_d3d.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "havok/collection.h"
#include "havok/dashpot.h"
#include "havok/hinge.h"
#include "havok/point_to_point.h"
#include "havok/simulation.h"
#include "havok/solver.h"
#include "havok/wheel.h"
#include "model/model_file.h"
#include "records/camera.h"
#include "records/direct3d.h"
#include "records/geoobject.h"
#include "records/userdata.h"
#include "tools/convert/exact.h"

namespace {

// How far the pass's result for host is from target, 0 when it is target.
double Distance(const float host[4][3], const float target[4][3]) {
  // The pass overwrites its argument, so it runs on a copy and the caller's candidate survives for
  // the next trial.
  float t[4][3];
  std::memcpy(t, host, sizeof t);
  ConvertTransformToDirect3D(t);
  double d = 0;
  // The 1e-30 keeps a component that SameValue rejects above zero even when the subtraction gives
  // 0, so a sum of 0 means all nine components matched.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (!SameValue(t[r][c], target[r][c])) d += std::fabs(double(t[r][c]) - target[r][c]) + 1e-30;
  return d;
}

// The host transform the pass turns into tm, in place: Y and Z exchanged in rows and columns
// (the pass's result for a proper transform, up to its rounding), then the floats around it.
bool UndoTransform(float tm[4][3]) {
  float target[4][3];
  std::memcpy(target, tm, sizeof target);
  static constexpr int kSwap[3] = {0, 2, 1};
  float g[4][3];
  // The exchange is its own inverse: g[0][1] takes target[0][2], and g[1][2] takes target[2][1].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) g[r][c] = target[kSwap[r]][kSwap[c]];
  // The search below moves rows 0 to 2 only, so row 3 keeps this plain exchange.
  for (int c = 0; c < 3; ++c) g[3][c] = target[3][kSwap[c]];
  double best = Distance(g, target);
  // A greedy descent: each component in turn keeps its first step that lowers the distance, and
  // later trials start from there. A NaN distance fails best > 0, so the search is skipped and the
  // result is false.
  for (int round = 0; round < 40 && best > 0; ++round) {
    bool improved = false;
    for (int r = 0; r < 3 && best > 0; ++r)
      for (int c = 0; c < 3 && best > 0; ++c)
        for (int step : {1, -1, 2, -2, 4, -4}) {
          float trial[4][3];
          std::memcpy(trial, g, sizeof trial);
          float& v = trial[r][c];
          // Steps count neighbouring floats, not a fixed amount, so they suit large and tiny
          // components alike; step -4 moves v four floats down.
          for (int k = 0; k < std::abs(step); ++k)
            v = std::nextafter(
                v, step > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
          const double d = Distance(trial, target);
          if (d < best) {
            best = d;
            std::memcpy(g, trial, sizeof g);
            improved = true;
            break;
          }
        }
    // A round without a gain would repeat the same trials, so the search ends before its 40
    // rounds.
    if (!improved) break;
  }
  std::memcpy(tm, g, sizeof g);
  return best == 0;
}

class Undo {
 public:
  explicit Undo(std::vector<std::string>& notes) : notes(notes) {}

  void Transform(float tm[4][3], const std::string& label) {
    if (!UndoTransform(tm)) notes.push_back(label + ": its Direct3D transform cannot be undone exactly");
  }

  void Record(ZR_Object* r, const std::string& label) {
    switch (r->type) {
      case ZRID_GEOMOBJECT: {
        auto* g = static_cast<ZR_GeoObject*>(r);
        ZR_Mesh& mesh = g->mesh;
        // The array is flat, three floats to a vertex. Testing i + 2 against the size leaves an
        // incomplete last triple alone and cannot wrap on an empty array, as size() - 2 would.
        for (size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) SwapYZ(&mesh.vertices[i]);
        for (size_t i = 0; i + 2 < mesh.normals.size(); i += 3) SwapYZ(&mesh.normals[i]);
        Transform(g->nodeTM.tm, label);
        break;
      }
      case ZRID_LIGHT:
      case ZRID_CAMERA: {
        auto* t = static_cast<ZR_TargetedNode*>(r);
        Transform(t->nodeTM.tm, label);
        if (t->hasTarget) Transform(t->targetTM.tm, label + " (its target)");
        break;
      }
      case ZRID_ATTACHMENTPT:
      case ZRID_DATA_TAG:
        Transform(static_cast<ZR_UserDataNode*>(r)->nodeTM.tm, label);
        break;
      case ZRID_HAVOK_SIMOBJECT:
        SwapYZ(static_cast<ZR_HavokSimulation*>(r)->gravity);
        break;
      case ZRID_HAVOK_RBCOLLECTION:
        Bodies(static_cast<ZR_HavokRBCollection*>(r)->rigidBodies);
        break;
      case ZRID_HAVOK_CONSTRAINTSOLVER:
        // These joints hang off the solver and not the top-level list, so they are reached here,
        // under the solver's label.
        for (ZR_Object* c = static_cast<ZR_HavokConstraintSolver*>(r)->constraints.head; c; c = c->next)
          Joint(static_cast<ZR_HavokJoint*>(c), label);
        break;
      case ZRID_HAVOK_LINEAR_DASHPOT:
      case ZRID_HAVOK_ANGULAR_DASHPOT:
        Joint(static_cast<ZR_HavokJoint*>(r), label);
        break;
      default:
        break;
    }
  }

 private:
  void Bodies(ZR_RigidBodyList& list) {
    for (ZR_Object* b = list.head; b; b = b->next) {
      auto* body = static_cast<ZR_HavokRigidBody*>(b);
      Transform(body->nodeTM.tm, "the rigid body \"" + body->name.value_or("") + "\"");
      // Children are nested lists, so the recursion must go down each level to convert every body
      // once.
      Bodies(body->children);
    }
  }

  void Joint(ZR_HavokJoint* j, const std::string& owner) {
    const std::string label = owner + ": " + ZR_TypeName(j->type) + " \"" + j->name.value_or("") + "\"";
    // Every joint has this transform; the switch then adds what its own type holds, and other
    // types need no more.
    Transform(j->nodeTM.tm, label);
    switch (j->type) {
      case ZRID_HAVOK_POINTTOPOINT: {
        auto* p = static_cast<ZR_HavokPtToPt*>(j);
        SwapYZ(p->point1);
        SwapYZ(p->point2);
        break;
      }
      case ZRID_HAVOK_LIMITEDPTTOPT: {
        // The two ends are full transforms, so each is solved separately and can add its own note.
        auto* p = static_cast<ZR_HavokLimitedPtToPt*>(j);
        Transform(p->endTransform1, label + " (end transform 1)");
        Transform(p->endTransform2, label + " (end transform 2)");
        break;
      }
      case ZRID_HAVOK_HINGE_CONSTRAINT: {
        auto* h = static_cast<ZR_HavokHingeConstraint*>(j);
        SwapYZ(h->point);
        SwapYZ(h->spinAxis);
        break;
      }
      case ZRID_HAVOK_WHEEL_CONSTRAINT: {
        auto* w = static_cast<ZR_HavokWheelConstraint*>(j);
        SwapYZ(w->point);
        SwapYZ(w->spinAxis);
        SwapYZ(w->suspensionAxis);
        break;
      }
      case ZRID_HAVOK_LINEAR_DASHPOT: {
        auto* d = static_cast<ZR_HavokLinearDashpot*>(j);
        SwapYZ(d->point1);
        SwapYZ(d->point2);
        break;
      }
      case ZRID_HAVOK_ANGULAR_DASHPOT:
        SwapYZ(static_cast<ZR_HavokAngularDashpot*>(j)->rotation);
        break;
      default:
        break;
    }
  }

  // Held by reference, so the caller's vector must outlive this object.
  std::vector<std::string>& notes;
};

}  // namespace

// Call it once per model, since a second call would convert the already converted values again.
// The index in a label starts at 0 and counts every top-level object, including types that Record
// leaves unchanged, so it gives the position in the list.
void UndoDirect3D(ZR_ModelFile& model, std::vector<std::string>& notes) {
  Undo undo(notes);
  int index = 0;
  for (ZR_Object* r = model.objects.head; r; r = r->next, ++index)
    undo.Record(r, std::string(ZR_TypeName(r->type)) + " \"" + r->name.value_or("") + "\" (object " +
                       std::to_string(index) + ")");
}

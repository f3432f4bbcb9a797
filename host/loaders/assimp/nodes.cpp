// The node tree of an interchange file: every node with its transform (fixed or keyed), its
// user properties, and its object: a light, a camera, a mesh, or a helper.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "host/loaders/assimp/convert.h"
#include "host/scene/objects.h"

namespace host::interchange {
namespace {

// When m is a uniform scale s followed by a rotation r (no mirror, no move).
bool ScaledRotation(const Matrix3& m, float& s, Matrix3& r) {
  s = m[0].Length();
  if (!(s > 0.0f) || !std::isfinite(s)) return false;
  r = Matrix3(m[0] / s, m[1] / s, m[2] / s, Point3(0, 0, 0));
  const Point3 z = CrossProd(r[0], r[1]);
  const float eps = 1e-5f;
  return std::fabs(m[1].Length() / s - 1) < eps && std::fabs(m[2].Length() / s - 1) < eps &&
         std::fabs(DotProd(r[0], r[1])) < eps && (z - r[2]).Length() < eps && (m[3] / s).Length() < eps;
}

// The transform turned by the file's axis turn a (a rotation that only swaps and flips axes)
// through its own frame: M becomes a^-1 M a, so that a node that stands unrotated in the file
// stays unrotated; then placed in after (a rotation), when given. Keys turn alike: positions by
// a, rotations conjugated, the scale factors swapped with their axes.
void Turn(Transform& t, const Matrix3& a, const Matrix3* after) {
  const Matrix3 back = Inverse(a);
  if (t.keys.empty()) {
    t.matrix = back * t.matrix * a;
    if (after) t.matrix = t.matrix * *after;
    return;
  }
  const Quat qa(a), qBack(back), qAfter = after ? Quat(*after) : Quat();
  for (TransformKey& k : t.keys) {
    const Point3 s = k.scale;
    k.scale = Point3();
    for (int i = 0; i < 3; ++i) k.scale += Point3(std::fabs(a[i].x), std::fabs(a[i].y), std::fabs(a[i].z)) * s[i];
    k.position = VectorTransform(a, k.position);
    k.rotation = qBack * k.rotation * qa;
    if (after) {
      k.position = k.position * *after;
      k.rotation = k.rotation * qAfter;
    }
  }
}

class Builder {
 public:
  explicit Builder(Context& c) : c(c) {
    const aiScene& ai = c.ai;
    for (unsigned i = 0; i < ai.mNumLights; ++i)
      if (ai.mLights[i]) lights.try_emplace(ai.mLights[i]->mName.C_Str(), ai.mLights[i]);
    for (unsigned i = 0; i < ai.mNumCameras; ++i)
      if (ai.mCameras[i]) cameras.try_emplace(ai.mCameras[i]->mName.C_Str(), ai.mCameras[i]);
    for (unsigned a = 0; a < ai.mNumAnimations; ++a) {
      const aiAnimation* anim = ai.mAnimations[a];
      if (!anim) continue;
      const std::string name = anim->mName.length ? anim->mName.C_Str() : "#" + std::to_string(a + 1);
      if (a > 0) {
        c.notes.Add("animations after the first", name);
        continue;
      }
      ticksPerSecond = anim->mTicksPerSecond;
      if (anim->mNumMeshChannels) c.notes.Add("mesh animations", name);
      if (anim->mNumMorphMeshChannels) c.notes.Add("morph target animations", name);
      for (unsigned i = 0; i < anim->mNumChannels; ++i)
        if (anim->mChannels[i]) channels.try_emplace(anim->mChannels[i]->mNodeName.C_Str(), anim->mChannels[i]);
    }
  }

  void Build(const Matrix3& turn) {
    const aiNode& root = *c.ai.mRootNode;
    Node* top = static_cast<Node*>(c.scene.GetRootNode());
    std::string kind;
    const std::string name = root.mName.C_Str();
    const bool carries = root.mNumMeshes || lights.count(name) || cameras.count(name) || channels.count(name) ||
                         !UserProps(c, root.mMetaData, kind).empty() || !kind.empty();
    // Every node's frame is turned upright by the axis turn, its meshes with it.
    if (!NearlyEqual(turn, Matrix3(1))) axes = turn;
    c.meshTurn = axes ? &*axes : nullptr;
    float s = 1.0f;
    Matrix3 rotation;
    if (!carries && ScaledRotation(HostMatrix(root.mTransformation) * turn, s, rotation)) {
      // The root stands for the scene itself: its scale is the scene's unit, its turn the top
      // level's (what remains of it once the axis turn is in every node).
      c.scene.unitScale *= s;
      const Matrix3 after = Inverse(turn) * rotation;
      const Matrix3* topTurn = NearlyEqual(after, Matrix3(1)) ? nullptr : &after;
      visited.insert(&root);
      for (unsigned i = 0; i < root.mNumChildren; ++i)
        if (root.mChildren[i]) Visit(*root.mChildren[i], top, 1, topTurn);
    } else {
      Visit(root, top, 1, nullptr);
    }
    for (const auto& [nodeName, channel] : channels)
      c.notes.Add("animation channels of nodes that are not in the file", nodeName);
    for (const auto& [lightName, light] : lights) c.notes.Add("lights of nodes that are not in the file", lightName);
    for (const auto& [cameraName, camera] : cameras)
      c.notes.Add("cameras of nodes that are not in the file", cameraName);
    SetRange();
  }

 private:
  // after: what a top-level node is placed in besides the axis turn.
  void Visit(const aiNode& n, Node* parent, int depth, const Matrix3* after);
  void PlaceObject(const aiNode& n, Node* node, const aiLight* light, const aiCamera* camera, const std::string& kind);
  Object* HelperOfKind(const std::string& kind);
  void PlaceMeshes(const aiNode& n, Node* node);
  Node* Child(Node* parent, const std::string& name) {
    Node* child = c.scene.NewNode(c.names.Unique(name));
    parent->AddChild(child);
    return child;
  }
  Object* Helper(HelperKind kind) { return c.scene.Own(NewHelper(kind)); }
  template <class T>
  static const T* Take(std::map<std::string, const T*>& byName, const std::string& name) {
    auto it = byName.find(name);
    if (it == byName.end()) return nullptr;
    const T* found = it->second;
    byName.erase(it);  // the first node of the name has it
    return found;
  }
  // The animation range: the frames the keys span.
  void SetRange() {
    bool any = false;
    TimeValue lo = 0, hi = 0;
    for (Node* n : c.scene.nodes) {
      if (n->transform.keys.empty()) continue;
      const TimeValue a = n->transform.keys.front().time, b = n->transform.keys.back().time;
      lo = any ? std::min(lo, a) : a;
      hi = any ? std::max(hi, b) : b;
      any = true;
    }
    if (!any) return;
    const long long tpf = c.scene.ticksPerFrame;
    const long long first = (long long)std::floor(double(lo) / double(tpf)),
                    last = (long long)std::ceil(double(hi) / double(tpf));
    c.scene.animRange = Interval(TimeValue(std::max<long long>(first * tpf, INT_MIN / tpf * tpf)),
                                 TimeValue(std::min<long long>(last * tpf, INT_MAX / tpf * tpf)));
  }

  Context& c;
  std::map<std::string, const aiLight*> lights;
  std::map<std::string, const aiCamera*> cameras;
  std::map<std::string, const aiNodeAnim*> channels;
  double ticksPerSecond = 0;
  std::optional<Matrix3> axes;  // the axis turn, when the file is not already Z-up
  std::set<const aiNode*> visited;
  struct Instance {
    Object* object = nullptr;  // none: no triangles
    Mtl* material = nullptr;
    bool colours = false;
  };
  std::map<std::vector<unsigned>, Instance> instances;  // by the file's list of meshes
};

void Builder::Visit(const aiNode& n, Node* parent, int depth, const Matrix3* after) {
  const std::string source = n.mName.C_Str();
  if (depth > kMaxNodeDepth) throw LoadError("nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
  if (!visited.insert(&n).second) throw LoadError("node \"" + source + "\" stands twice in the hierarchy");
  if (!Finite(n.mTransformation)) throw LoadError("node \"" + source + "\": its transform is not a finite matrix");
  Node* node = Child(parent, source);
  if (const aiNodeAnim* channel = Take(channels, source))
    BuildKeys(c, *channel, ticksPerSecond, n.mTransformation, node->transform);
  else
    node->transform.matrix = HostMatrix(n.mTransformation);
  if (axes)
    Turn(node->transform, *axes, after);
  else if (after)
    Turn(node->transform, Matrix3(1), after);
  std::string kind;
  node->userProps = UserProps(c, n.mMetaData, kind);
  PlaceObject(n, node, Take(lights, source), Take(cameras, source), kind);
  for (unsigned i = 0; i < n.mNumChildren; ++i)
    if (n.mChildren[i]) Visit(*n.mChildren[i], node, depth + 1, nullptr);
}

void Builder::PlaceObject(const aiNode& n, Node* node, const aiLight* light, const aiCamera* camera,
                          const std::string& kind) {
  if (light || camera) {
    if (!kind.empty()) c.notes.Add("\"tarvold\" keys of lights and cameras, not used", node->name);
    Matrix3 frame(1);
    float targetDistance = 0;
    Object* obj = camera ? CameraFor(c, *camera, frame, targetDistance) : LightFor(c, *light, n, frame);
    if (axes) frame = frame * *axes;  // the object's place in its node's turned frame
    Node* holder = node;
    if (!NearlyEqual(frame, Matrix3(1))) {
      // The object's own turn in its node: taken into the node when nothing else hangs on it.
      if (node->transform.keys.empty() && n.mNumChildren == 0 && n.mNumMeshes == 0) {
        node->transform.matrix = frame * node->transform.matrix;
      } else {
        holder = Child(node, node->name + (camera ? ".Camera" : ".Light"));
        holder->transform.matrix = frame;
        node->object = Helper(HelperKind::Dummy);
      }
    }
    holder->object = obj;
    if (camera) {
      Node* target = Child(holder, holder->name + ".Target");
      target->transform.matrix = TransMatrix(Point3(0.0f, 0.0f, -targetDistance));
      holder->target = target;
    }
  } else if (Object* helper = kind.empty() ? nullptr : HelperOfKind(kind)) {
    node->object = helper;
  } else {
    if (!kind.empty()) c.notes.Add("unknown \"tarvold\" kinds (read as plain nodes)", node->name + " (" + kind + ")");
    PlaceMeshes(n, node);
    return;
  }
  // The node's object is not its meshes: they hang below it.
  if (n.mNumMeshes) PlaceMeshes(n, Child(node, node->name + ".Mesh"));
}

// The helper of a node's "tarvold" kind, or none for a kind not known.
Object* Builder::HelperOfKind(const std::string& kind) {
  const std::string word = Lower(kind);
  if (word == "attachment") return Helper(HelperKind::Point);
  if (word == "datatag") return Helper(HelperKind::DataTag);
  return nullptr;
}

// The node's meshes as its object, or a dummy when it has none with triangles. Nodes of the same
// meshes (instances) share one object.
void Builder::PlaceMeshes(const aiNode& n, Node* node) {
  std::vector<unsigned> list(n.mMeshes, n.mMeshes + (n.mMeshes ? n.mNumMeshes : 0));
  auto known = instances.find(list);
  if (known == instances.end()) {
    auto obj = std::make_unique<MeshObject>();
    std::vector<unsigned> materials;
    Instance made;
    if (!list.empty() && BuildMesh(c, n, obj->mesh, materials, made.colours)) {
      made.object = c.scene.Own(std::move(obj));
      made.material = materials.size() == 1 ? MaterialFor(c, materials[0]) : MultiMaterialFor(c, materials, node->name);
    }
    known = instances.emplace(std::move(list), made).first;
  }
  const Instance& instance = known->second;
  if (!instance.object) {
    node->object = Helper(HelperKind::Dummy);
    return;
  }
  node->object = instance.object;
  node->material = instance.material;
  node->vertexColors = node->shadeVertexColors = instance.colours;
}

}  // namespace

void BuildNodes(Context& c, const Matrix3& turn) {
  CountMeshUses(c);
  Builder(c).Build(turn);
}

}  // namespace host::interchange

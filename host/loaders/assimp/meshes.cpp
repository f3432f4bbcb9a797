// A node's Assimp meshes as one host mesh. Assimp splits a vertex wherever any of its values
// differ (UV seams, hard edges, materials); the host keeps texture coordinates and colours in
// channels of their own, so vertices are joined again by position and normal: shared positions
// stay shared, a hard edge keeps a vertex per normal, and each normal is the vertex's specified
// normal. A seam lives on in the channel's faces.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/loaders/assimp/convert.h"
#include "host/scene/threads.h"

namespace host::interchange {
namespace {

// Distinct keys of N floats, numbered in the order first met (exact comparison, -0 equal to 0).
// Each slot of the table holds a key's number and 32 bits of its hash, so that a key is only
// compared with the keys of its hash; the slots of a batch of keys are fetched ahead.
template <size_t N>
class Weld {
 public:
  explicit Weld(size_t expected) {
    size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots.assign(size, kEmpty);
    keys.reserve(expected * N);
  }
  // The numbers of count keys into out: keyOf(i, key) gives key i.
  template <class KeyOf>
  void Number(size_t count, KeyOf&& keyOf, uint32_t* out) {
    constexpr size_t kBatch = 32;
    float batch[kBatch][N];
    uint64_t hashes[kBatch];
    for (size_t at = 0; at < count; at += kBatch) {
      const size_t n = std::min(kBatch, count - at);
      for (size_t j = 0; j < n; ++j) {
        keyOf(at + j, batch[j]);
        hashes[j] = Hash(batch[j]);
        __builtin_prefetch(&slots[hashes[j] & (slots.size() - 1)]);
      }
      for (size_t j = 0; j < n; ++j) out[at + j] = Insert(batch[j], hashes[j]);
    }
  }
  size_t size() const { return count; }
  const float* Key(size_t i) const { return &keys[i * N]; }

 private:
  static constexpr uint64_t kEmpty = UINT64_MAX;
  static uint64_t Hash(const float* key) {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (size_t i = 0; i < N; ++i) {
      const float f = key[i] == 0.0f ? 0.0f : key[i];
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      h = (h ^ bits) * 0xff51afd7ed558ccdull;
      h ^= h >> 32;
    }
    return h;
  }
  static bool Same(const float* a, const float* b) {
    for (size_t i = 0; i < N; ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }
  static uint64_t Slot(uint64_t hash, size_t number) { return (hash >> 32 << 32) | number; }
  uint32_t Insert(const float* key, uint64_t hash) {
    if ((count + 1) * 2 > slots.size()) Grow();
    const size_t mask = slots.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
      const uint64_t slot = slots[s];
      if (slot == kEmpty) {
        slots[s] = Slot(hash, count);
        keys.insert(keys.end(), key, key + N);
        return uint32_t(count++);
      }
      if ((slot ^ hash) >> 32 == 0 && Same(Key(uint32_t(slot)), key)) return uint32_t(slot);
    }
  }
  void Grow() {
    std::vector<uint64_t> old(slots.size() * 2, kEmpty);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (size_t i = 0; i < count; ++i) {
      const uint64_t hash = Hash(Key(i));
      size_t s = hash & mask;
      while (slots[s] != kEmpty) s = (s + 1) & mask;
      slots[s] = Slot(hash, i);
    }
  }
  std::vector<uint64_t> slots;
  std::vector<float> keys;
  size_t count = 0;
};

constexpr const char* kNotFinite =
    "normals, texture coordinates or colours that are not finite numbers (smoothed; coordinates 0, colours white)";

// The name of one of a node's meshes in messages: its own, else the node's.
std::string MeshName(const aiMesh& m, const aiNode& node) {
  if (m.mName.length) return m.mName.C_Str();
  return node.mName.length ? node.mName.C_Str() : "(no name)";
}

// A face of three valid corners.
bool IsTriangle(const aiFace& f, unsigned vertexCount) {
  return f.mNumIndices == 3 && f.mIndices && f.mIndices[0] < vertexCount && f.mIndices[1] < vertexCount &&
         f.mIndices[2] < vertexCount;
}

// One pass over a node's parts: run numbers their vertices, finish makes the host's values of
// them. unusable: per part, whether a value was not finite.
struct Pass {
  std::function<void(Pass& pass)> run;
  std::function<void()> finish;
  std::vector<char> unusable;
  std::vector<uint32_t> hostIndex;  // per vertex of a part: its number in the host mesh
};

// Numbers the vertices of every part by their keys (keyOf(mesh, vertex, key), false for a value
// that is not finite) and hands the numbers of each triangle's corners to corner(part, numbers).
template <size_t N, class KeyOf, class Corner>
void NumberParts(const std::vector<const aiMesh*>& parts, const std::vector<std::vector<uint32_t>>& corners,
                 Weld<N>& weld, Pass& pass, const KeyOf& keyOf, const Corner& corner) {
  for (size_t p = 0; p < parts.size(); ++p) {
    const aiMesh& m = *parts[p];
    pass.hostIndex.resize(m.mNumVertices);
    weld.Number(
        m.mNumVertices, [&](size_t v, float(&key)[N]) { pass.unusable[p] |= !keyOf(m, v, key); },
        pass.hostIndex.data());
    const std::vector<uint32_t>& k = corners[p];
    for (size_t i = 0; i < k.size(); i += 3) {
      const uint32_t numbers[3] = {pass.hostIndex[k[i]], pass.hostIndex[k[i + 1]], pass.hostIndex[k[i + 2]]};
      corner(p, numbers);
    }
  }
}

// The host mesh's vertices and specified normals of the welded keys, turned.
void FinishVertices(const Weld<7>& vertices, const Matrix3* turn, Mesh& mesh) {
  mesh.verts.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const float* k = vertices.Key(i);
    mesh.verts[i] = Point3(k[0], k[1], k[2]);
    if (turn) mesh.verts[i] = VectorTransform(*turn, mesh.verts[i]);
  }
  for (size_t i = vertices.size(); i-- > 0;) {  // the last first: one resize of the table
    const float* k = vertices.Key(i);
    const Point3 n(k[4], k[5], k[6]);
    if (k[3] != 0) mesh.setSpecifiedNormal(int(i), turn ? VectorTransform(*turn, n) : n);
  }
}

// Runs the work on up to threads threads (this one among them); the first failure, in the
// order of the work, is thrown once all of it has ended.
void RunAll(const std::vector<std::function<void()>>& work, int threads) {
  std::vector<std::exception_ptr> failures(work.size());
  std::atomic<size_t> next{0};
  auto take = [&] {
    for (size_t i; (i = next++) < work.size();) try {
        work[i]();
      } catch (...) {
        failures[i] = std::current_exception();
      }
  };
  RunOnThreads(std::min(work.size(), size_t(std::max(threads, 1))), take);
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

// The meshes of the node's list that no list still to be built has, when the scene may be changed.
std::vector<aiMesh*> LastUses(Context& c, const aiNode& node) {
  std::vector<aiMesh*> last;
  if (!c.editable || c.meshUses.size() != c.ai.mNumMeshes) return last;
  std::vector<unsigned> list(node.mMeshes, node.mMeshes + (node.mMeshes ? node.mNumMeshes : 0));
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  for (const unsigned i : list)
    if (i < c.ai.mNumMeshes && c.meshUses[i] > 0 && --c.meshUses[i] == 0 && c.editable->mMeshes[i])
      last.push_back(c.editable->mMeshes[i]);
  return last;
}

void DropFaces(const std::vector<aiMesh*>& meshes) {
  for (aiMesh* m : meshes) {
    delete[] m->mFaces;
    m->mFaces = nullptr;
    m->mNumFaces = 0;
  }
}

// What the host mesh is made of; the mesh itself, its name and material stay.
void DropVertices(const std::vector<aiMesh*>& meshes) {
  for (aiMesh* m : meshes) {
    for (aiVector3D** values : {&m->mVertices, &m->mNormals, &m->mTangents, &m->mBitangents}) {
      delete[] * values;
      *values = nullptr;
    }
    for (aiVector3D*& set : m->mTextureCoords) {
      delete[] set;
      set = nullptr;
    }
    for (aiColor4D*& set : m->mColors) {
      delete[] set;
      set = nullptr;
    }
    m->mNumVertices = 0;
  }
}

}  // namespace

void CountMeshUses(Context& c) {
  c.meshUses.assign(c.ai.mNumMeshes, 0);
  std::set<std::vector<unsigned>> lists;
  std::vector<const aiNode*> stack{c.ai.mRootNode};
  std::set<const aiNode*> seen;
  while (!stack.empty()) {
    const aiNode* n = stack.back();
    stack.pop_back();
    if (!n || !seen.insert(n).second) continue;
    // As the nodes' instances are told apart: by the list as it stands.
    if (n->mMeshes && n->mNumMeshes) lists.emplace(n->mMeshes, n->mMeshes + n->mNumMeshes);
    if (n->mChildren) stack.insert(stack.end(), n->mChildren, n->mChildren + n->mNumChildren);
  }
  for (std::vector<unsigned> list : lists) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    for (const unsigned i : list)
      if (i < c.meshUses.size()) ++c.meshUses[i];
  }
}

bool BuildMesh(Context& c, const aiNode& node, Mesh& mesh, std::vector<unsigned>& materials, bool& colours) {
  std::vector<const aiMesh*> parts;
  std::vector<std::vector<uint32_t>> corners;  // per part: the corners of its triangles
  size_t vertexTotal = 0, faceTotal = 0;
  bool uvSets[AI_MAX_NUMBER_OF_TEXTURECOORDS] = {};
  colours = false;
  for (unsigned i = 0; i < node.mNumMeshes; ++i) {
    const unsigned index = node.mMeshes[i];
    if (index >= c.ai.mNumMeshes || !c.ai.mMeshes[index]) continue;
    const aiMesh* m = c.ai.mMeshes[index];
    const std::string name = MeshName(*m, node);
    if (m->mNumBones) c.notes.Add("bones (the meshes are read in their bind pose)", name);
    if (m->mNumAnimMeshes) c.notes.Add("morph targets", name);
    if (!m->mVertices || !m->mFaces) continue;
    for (unsigned v = 0; v < m->mNumVertices; ++v)
      if (!Finite(m->mVertices[v]))
        throw LoadError("mesh \"" + name + "\": the position of vertex " + std::to_string(v) +
                        " is not a finite number");
    std::vector<uint32_t> triangles;
    triangles.reserve(size_t(m->mNumFaces) * 3);
    bool named[2] = {};  // the mesh among "points and lines", among "faces that are not triangles"
    for (unsigned f = 0; f < m->mNumFaces; ++f) {
      const aiFace& face = m->mFaces[f];
      if (IsTriangle(face, m->mNumVertices)) {
        triangles.insert(triangles.end(), face.mIndices, face.mIndices + 3);
        continue;
      }
      const bool polygon = face.mNumIndices >= 3;
      if (!std::exchange(named[polygon], true))
        c.notes.Add(polygon ? "faces that are not triangles" : "points and lines", name);
    }
    if (triangles.empty()) continue;
    parts.push_back(m);
    vertexTotal += m->mNumVertices;
    faceTotal += triangles.size() / 3;
    corners.push_back(std::move(triangles));
    for (unsigned s = 0; s < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++s) uvSets[s] = uvSets[s] || m->HasTextureCoords(s);
    colours = colours || m->HasVertexColors(0);
    if (std::find(materials.begin(), materials.end(), m->mMaterialIndex) == materials.end())
      materials.push_back(m->mMaterialIndex);
  }
  // The file's meshes that no other node's list has are given back as soon as they are read: their
  // faces now, the rest once the host mesh is made.
  const std::vector<aiMesh*> done = LastUses(c, node);
  if (parts.empty()) {
    DropFaces(done);
    DropVertices(done);
    return false;
  }

  // The passes (the vertices, each channel) read only the parts, each filling a part of the host
  // mesh of its own, on threads of their own for a large mesh. What stays is allocated here, not
  // on those threads (whose memory would stay with them), and finished here once all have run.
  std::vector<MtlID> ids;
  for (const aiMesh* m : parts)
    ids.push_back(MtlID(std::find(materials.begin(), materials.end(), m->mMaterialIndex) - materials.begin()));
  std::vector<Pass> passes;
  Weld<7> vertices(vertexTotal);
  mesh.faces.reserve(faceTotal);
  // Positions, then 1 and the normal, or 0 0 0 0 without one.
  passes.push_back({[&](Pass& pass) {
                      NumberParts(
                          parts, corners, vertices, pass,
                          [](const aiMesh& m, size_t v, float(&key)[7]) {
                            const aiVector3D& p = m.mVertices[v];
                            key[0] = p.x, key[1] = p.y, key[2] = p.z, key[3] = key[4] = key[5] = key[6] = 0;
                            if (!m.mNormals) return true;
                            const aiVector3D& n = m.mNormals[v];
                            if (!Finite(n)) return false;
                            key[3] = 1, key[4] = n.x, key[5] = n.y, key[6] = n.z;
                            return true;
                          },
                          [&](size_t part, const uint32_t(&v)[3]) {
                            Face face;
                            face.setVerts(v[0], v[1], v[2]);
                            face.smGroup = 1;
                            face.setMatID(ids[part]);
                            mesh.faces.push_back(face);
                          });
                    },
                    [&] { FinishVertices(vertices, c.meshTurn, mesh); }});
  // A channel of per-corner values (texture coordinates, colours), joined by value; a mesh
  // without the set, and a value that is not finite, gives the corner `none`.
  std::vector<std::unique_ptr<Weld<3>>> welds;
  auto channel = [&](int hostChannel, float none, auto valueOf) {
    Weld<3>* weld = welds.emplace_back(std::make_unique<Weld<3>>(vertexTotal)).get();
    MeshMap* map = &mesh.Map(hostChannel);
    map->tf.reserve(faceTotal);
    auto keyOf = [none, valueOf](const aiMesh& m, size_t v, float(&key)[3]) {
      key[0] = key[1] = key[2] = none;
      valueOf(m, unsigned(v), key);
      if (std::isfinite(key[0]) && std::isfinite(key[1]) && std::isfinite(key[2])) return true;
      key[0] = key[1] = key[2] = none;
      return false;
    };
    passes.push_back({[&parts, &corners, weld, map, keyOf](Pass& pass) {
                        NumberParts(parts, corners, *weld, pass, keyOf,
                                    [map](size_t, const uint32_t(&v)[3]) { map->tf.emplace_back(v[0], v[1], v[2]); });
                      },
                      [weld, map] {
                        map->tv.resize(weld->size());
                        for (size_t i = 0; i < weld->size(); ++i) {
                          const float* k = weld->Key(i);
                          map->tv[i] = Point3(k[0], k[1], k[2]);
                        }
                        map->supported = true;
                      }});
  };
  for (unsigned s = 0; s < AI_MAX_NUMBER_OF_TEXTURECOORDS && int(s) + 1 < MAX_MESHMAPS; ++s) {
    if (!uvSets[s]) continue;
    channel(int(s) + 1, 0.0f, [s](const aiMesh& m, unsigned v, float(&key)[3]) {
      if (!m.mTextureCoords[s]) return;
      const aiVector3D& t = m.mTextureCoords[s][v];
      key[0] = t.x, key[1] = t.y, key[2] = m.mNumUVComponents[s] > 2 ? t.z : 0.0f;
    });
  }
  if (colours) {
    // White where a mesh has no colours: the colours multiply the material's.
    channel(0, 1.0f, [](const aiMesh& m, unsigned v, float(&key)[3]) {
      if (!m.mColors[0]) return;
      const aiColor4D& col = m.mColors[0][v];
      key[0] = col.r, key[1] = col.g, key[2] = col.b;
    });
  }
  size_t largest = 0;
  for (const aiMesh* m : parts) largest = std::max<size_t>(largest, m->mNumVertices);
  std::vector<std::function<void()>> work{[&done] { DropFaces(done); }};
  for (Pass& pass : passes) {
    pass.unusable.assign(parts.size(), 0);
    pass.hostIndex.reserve(largest);
    work.push_back([&pass] { pass.run(pass); });
  }
  constexpr size_t kThreadedVertices = 1 << 16;
  RunAll(work, vertexTotal >= kThreadedVertices ? c.threads : 1);
  for (Pass& pass : passes) {
    std::vector<uint32_t>().swap(pass.hostIndex);
    pass.finish();
  }
  // In the order one thread meets them: the passes in turn, each over the parts.
  for (const Pass& pass : passes)
    for (size_t p = 0; p < parts.size(); ++p)
      if (pass.unusable[p]) c.notes.Add(kNotFinite, MeshName(*parts[p], node));
  DropVertices(done);
  return true;
}

}  // namespace host::interchange

// A node's Assimp meshes as one host mesh. Assimp splits a vertex wherever any of its values
// differ (UV seams, hard edges, materials); the host keeps texture coordinates and colours in
// channels of their own, so vertices are joined again by position and normal: shared positions
// stay shared, a hard edge keeps a vertex per normal, and each normal is the vertex's specified
// normal. A seam lives on in the channel's faces.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/loaders/assimp/convert.h"

namespace host::interchange {
namespace {

// Distinct keys of N floats, numbered in the order first met (exact comparison, -0 equal to 0).
template <size_t N>
class Weld {
 public:
  explicit Weld(size_t expected) {
    size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots.assign(size, kEmpty);
    keys.reserve(expected * N);
  }
  uint32_t Index(const float (&key)[N]) {
    if ((count + 1) * 2 > slots.size()) Grow();
    const size_t mask = slots.size() - 1;
    for (size_t s = Hash(key) & mask;; s = (s + 1) & mask) {
      const uint32_t i = slots[s];
      if (i == kEmpty) {
        slots[s] = uint32_t(count);
        keys.insert(keys.end(), key, key + N);
        return uint32_t(count++);
      }
      if (Same(&keys[size_t(i) * N], key)) return i;
    }
  }
  size_t size() const { return count; }
  const float* Key(size_t i) const { return &keys[i * N]; }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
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
  void Grow() {
    std::vector<uint32_t> old(slots.size() * 2, kEmpty);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (size_t i = 0; i < count; ++i) {
      size_t s = Hash(Key(i)) & mask;
      while (slots[s] != kEmpty) s = (s + 1) & mask;
      slots[s] = uint32_t(i);
    }
  }
  std::vector<uint32_t> slots;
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

}  // namespace

bool BuildMesh(Context& c, const aiNode& node, Mesh& mesh, std::vector<unsigned>& materials, bool& colours) {
  std::vector<const aiMesh*> parts;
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
    size_t triangles = 0;
    bool named[2] = {};  // the mesh among "points and lines", among "faces that are not triangles"
    for (unsigned f = 0; f < m->mNumFaces; ++f) {
      const aiFace& face = m->mFaces[f];
      if (IsTriangle(face, m->mNumVertices)) {
        ++triangles;
        continue;
      }
      const bool polygon = face.mNumIndices >= 3;
      if (!std::exchange(named[polygon], true))
        c.notes.Add(polygon ? "faces that are not triangles" : "points and lines", name);
    }
    if (!triangles) continue;
    parts.push_back(m);
    vertexTotal += m->mNumVertices;
    faceTotal += triangles;
    for (unsigned s = 0; s < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++s) uvSets[s] = uvSets[s] || m->HasTextureCoords(s);
    colours = colours || m->HasVertexColors(0);
    if (std::find(materials.begin(), materials.end(), m->mMaterialIndex) == materials.end())
      materials.push_back(m->mMaterialIndex);
  }
  if (parts.empty()) return false;

  // Normals, texture coordinates and colours that are not finite numbers: the vertex is smoothed,
  // the coordinate is 0 and the colour white.
  auto unusable = [&](const aiMesh& m) { c.notes.Add(kNotFinite, MeshName(m, node)); };
  Weld<7> vertices(vertexTotal);  // position, then 1 and the normal, or 0 0 0 0 without one
  mesh.faces.reserve(faceTotal);
  std::vector<uint32_t> hostIndex;
  for (const aiMesh* m : parts) {
    hostIndex.resize(m->mNumVertices);
    for (unsigned v = 0; v < m->mNumVertices; ++v) {
      const aiVector3D& p = m->mVertices[v];
      float key[7] = {p.x, p.y, p.z, 0, 0, 0, 0};
      if (m->mNormals) {
        const aiVector3D& n = m->mNormals[v];
        if (Finite(n))
          key[3] = 1, key[4] = n.x, key[5] = n.y, key[6] = n.z;
        else
          unusable(*m);
      }
      hostIndex[v] = vertices.Index(key);
    }
    const MtlID id = MtlID(std::find(materials.begin(), materials.end(), m->mMaterialIndex) - materials.begin());
    for (unsigned f = 0; f < m->mNumFaces; ++f) {
      const aiFace& af = m->mFaces[f];
      if (!IsTriangle(af, m->mNumVertices)) continue;
      Face face;
      face.setVerts(hostIndex[af.mIndices[0]], hostIndex[af.mIndices[1]], hostIndex[af.mIndices[2]]);
      face.smGroup = 1;
      face.setMatID(id);
      mesh.faces.push_back(face);
    }
  }
  mesh.verts.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const float* k = vertices.Key(i);
    mesh.verts[i] = Point3(k[0], k[1], k[2]);
    if (c.meshTurn) mesh.verts[i] = VectorTransform(*c.meshTurn, mesh.verts[i]);
  }
  for (size_t i = vertices.size(); i-- > 0;) {  // the last first: one resize of the table
    const float* k = vertices.Key(i);
    const Point3 n(k[4], k[5], k[6]);
    if (k[3] != 0) mesh.setSpecifiedNormal(int(i), c.meshTurn ? VectorTransform(*c.meshTurn, n) : n);
  }

  // A channel of per-corner values (texture coordinates, colours), joined by value; a mesh
  // without the set, and a value that is not finite, gives the corner `none`.
  auto channel = [&](int hostChannel, float none, auto valueOf) {
    Weld<3> values(vertexTotal);
    MeshMap& map = mesh.Map(hostChannel);
    map.tf.reserve(mesh.faces.size());
    for (const aiMesh* m : parts) {
      hostIndex.resize(m->mNumVertices);
      for (unsigned v = 0; v < m->mNumVertices; ++v) {
        float key[3] = {none, none, none};
        valueOf(*m, v, key);
        if (!(std::isfinite(key[0]) && std::isfinite(key[1]) && std::isfinite(key[2]))) {
          key[0] = key[1] = key[2] = none;
          unusable(*m);
        }
        hostIndex[v] = values.Index(key);
      }
      for (unsigned f = 0; f < m->mNumFaces; ++f) {
        const aiFace& af = m->mFaces[f];
        if (IsTriangle(af, m->mNumVertices))
          map.tf.emplace_back(hostIndex[af.mIndices[0]], hostIndex[af.mIndices[1]], hostIndex[af.mIndices[2]]);
      }
    }
    map.tv.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) map.tv[i] = Point3(values.Key(i)[0], values.Key(i)[1], values.Key(i)[2]);
    map.supported = true;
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
  return true;
}

}  // namespace host::interchange

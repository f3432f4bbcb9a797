/*
 * Turns a mesh record into scene JSON and works out the smoothing that makes the host compute the
 * record's normals again. MeshProblem checks counts and indices; MeshJson copies points, faces and
 * mapping, then proceeds by trial: it guesses smoothing groups from corners that share a normal,
 * has Build make a host mesh of them and asks Differences which corners came out wrong. Wrong
 * corners first correct the guess about flat faces, then lead to specified normals, and what still
 * differs is reported through problem.
 */
#include "tools/convert/mesh_json.h"

#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

#include "records/mesh.h"
#include "sdk/mesh.h"
#include "tools/convert/exact.h"

using Json = nlohmann::ordered_json;

namespace {

struct Corner {
  int face, corner;  // corner 0..2 in the record's order
};

// Root of i's set in the union-find over faces. Each step links i to its grandparent, which
// shortens later lookups: with 3 under 2, 2 under 1 and 1 under 0, Find(3) relinks 3 to 1 and
// returns 0. A root is its own parent, so parent has to start as 0, 1, 2 and so on.
int Find(std::vector<int>& parent, int i) {
  while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
  return i;
}

// A face has 12 floats, four normals of three. Callers with a corner pass corner + 1, so corners
// 0..2 read slots 1..3; corner 2 of face 1 starts at float 12 + 9 = 21.
Point3 NormalAt(const ZR_Mesh& m, int face, int slot) {
  const float* n = m.normals.data() + size_t(face) * 12 + size_t(slot) * 3;
  return Point3(n[0], n[1], n[2]);
}

// As the exporter writes a normal: turned by the (identity) object offset.
Point3 Written(const Point3& n) { return VectorTransform(Matrix3(1), n); }

// The host's mesh of the scene's vertices and faces with the given groups and specified normals.
void Build(Mesh& mesh, const ZR_Mesh& m, const std::vector<int32_t>& hostFaces, const std::vector<DWORD>& groups,
           const std::vector<std::optional<Point3>>& specified) {
  // Starts from an empty mesh, since MeshJson builds into the same object repeatedly and old
  // groups or specified normals must not carry over.
  mesh = Mesh();
  mesh.setNumVerts(m.vertexCount);
  for (int v = 0; v < m.vertexCount; ++v)
    mesh.verts[size_t(v)] =
        Point3(m.vertices[size_t(v) * 3], m.vertices[size_t(v) * 3 + 1], m.vertices[size_t(v) * 3 + 2]);
  mesh.setNumFaces(m.faceCount);
  for (int f = 0; f < m.faceCount; ++f) {
    Face& face = mesh.faces[size_t(f)];
    face.setVerts(DWORD(hostFaces[size_t(f) * 3]), DWORD(hostFaces[size_t(f) * 3 + 1]),
                  DWORD(hostFaces[size_t(f) * 3 + 2]));
    face.setSmGroup(groups[size_t(f)]);
  }
  for (int v = 0; v < m.vertexCount; ++v)
    if (specified[size_t(v)]) mesh.setSpecifiedNormal(v, *specified[size_t(v)]);
  mesh.buildNormals();
}

// The corners whose built normal differs from the record's.
std::vector<Corner> Differences(Mesh& mesh, const ZR_Mesh& m) {
  std::vector<Corner> wrong;
  for (int f = 0; f < m.faceCount; ++f)
    for (int c = 0; c < 3; ++c) {
      const int v = m.faces[size_t(f) * 4 + size_t(c)];
      // v comes from the record's own corners and the built normal is asked for by vertex and
      // face, so the comparison holds even when hostFaces has the corners backwards.
      if (!SameRow(Written(ZR_VertexNormal(mesh, v, f)), NormalAt(m, f, c + 1))) wrong.push_back({f, c});
    }
  return wrong;
}

// Corner triples in the host's order.
Json Triples(const int32_t* corners, int count, int stride, bool mirrored) {
  // stride steps over what follows the three corners: 4 for the record's faces, which carry a
  // material id, 3 for mapping faces. Mirrored, the corners 4, 5, 6 come out as 6, 5, 4; turning
  // the mapping faces too keeps each texture corner with its vertex.
  Json faces = Json::array();
  for (int f = 0; f < count; ++f, corners += stride) {
    if (mirrored)
      faces.push_back(Json::array({corners[2], corners[1], corners[0]}));
    else
      faces.push_back(Json::array({corners[0], corners[1], corners[2]}));
  }
  return faces;
}

Json Points(const float* v, int count) {
  Json points = Json::array();
  for (int i = 0; i < count; ++i, v += 3) points.push_back(Json::array({double(v[0]), double(v[1]), double(v[2])}));
  return points;
}

}  // namespace

// Returns the first problem found; later checks run only while p is empty. The count check has to
// come first, because the index checks walk the arrays by those counts.
std::string MeshProblem(const ZR_Mesh& m) {
  if (!m.Consistent()) return "its arrays disagree with their counts";
  auto corners = [](const int32_t* c, int faces, int stride, int32_t limit, const char* what) -> std::string {
    for (int f = 0; f < faces; ++f)
      for (int k = 0; k < 3; ++k) {
        const int32_t v = c[size_t(f) * size_t(stride) + size_t(k)];
        if (v < 0 || v >= limit)
          return "face " + std::to_string(f) + " names " + what + " " + std::to_string(v) + " of " +
                 std::to_string(limit);
      }
    return {};
  };
  std::string p = corners(m.faces.data(), m.faceCount, 4, m.vertexCount, "vertex");
  if (p.empty() && m.texVertexCount != 0)
    p = corners(m.texFaces.data(), m.faceCount, 3, m.texVertexCount, "texture vertex");
  if (p.empty() && m.colorVertexCount != 0)
    p = corners(m.colorFaces.data(), m.faceCount, 3, m.colorVertexCount, "colour");
  for (const ZR_MapChannel& c : m.channels)
    if (p.empty())
      p = corners(m.channelFaces.data() + size_t(c.firstFace) * 3, c.faceCount, 3, c.vertexCount,
                  ("channel " + std::to_string(c.channel) + " vertex").c_str());
  for (const ZR_MapChannel& c : m.channels)
    if (p.empty() && (c.channel < 2 || c.channel > 98 || c.faceCount != m.faceCount))
      p = "mapping channel " + std::to_string(c.channel) + " is not one the exporter writes";
  return p;
}

// Expects corners in range, as MeshProblem checks, since they index per-vertex lists below.
// problem is written only on failure, so the caller passes an empty string.
Json MeshJson(const ZR_Mesh& m, bool mirrored, std::string& problem) {
  Json o = {{"type", "mesh"}};
  if (ComparingAsText()) {
    // "-0.000000" in the text form is a small negative number: the exporter's transform of the
    // position would make a zero of it positive.
    ZR_Mesh copy;
    copy.vertices = m.vertices;
    for (float& v : copy.vertices)
      if (v == 0.0f && std::signbit(v)) v = -1e-20f;
    o["vertices"] = Points(copy.vertices.data(), m.vertexCount);
  } else {
    o["vertices"] = Points(m.vertices.data(), m.vertexCount);
  }
  // hostFaces is read back from this JSON, so the trial meshes have exactly the corner order the
  // scene gives the host, mirrored or not.
  o["faces"] = Triples(m.faces.data(), m.faceCount, 4, mirrored);
  std::vector<int32_t> hostFaces;
  hostFaces.reserve(size_t(m.faceCount) * 3);
  Json ids = Json::array();
  bool anyId = false;
  for (const auto& f : o["faces"])
    for (const auto& c : f) hostFaces.push_back(c.get<int32_t>());
  for (int f = 0; f < m.faceCount; ++f) {
    const int32_t id = m.faces[size_t(f) * 4 + 3];
    ids.push_back(id);
    anyId |= id != 0;
  }
  if (anyId) o["materialIds"] = ids;
  if (m.texVertexCount != 0)
    o["uv"] = {{"vertices", Points(m.texVertices.data(), m.texVertexCount)},
               {"faces", Triples(m.texFaces.data(), m.faceCount, 3, mirrored)}};
  if (m.colorVertexCount != 0)
    o["vertexColors"] = {{"vertices", Points(m.colorVertices.data(), m.colorVertexCount)},
                         {"faces", Triples(m.colorFaces.data(), m.faceCount, 3, mirrored)}};
  if (!m.channels.empty()) {
    Json channels = Json::object();
    for (const ZR_MapChannel& c : m.channels)
      channels[std::to_string(c.channel)] = {
          {"vertices", Points(m.channelVertices.data() + size_t(c.firstVertex) * 3, c.vertexCount)},
          {"faces", Triples(m.channelFaces.data() + size_t(c.firstFace) * 3, c.faceCount, 3, mirrored)}};
    o["mapChannels"] = channels;
  }

  // Smoothing groups from the normals: faces whose corners all carry the face normal are in no
  // group; faces that share a vertex and its normal share a group; faces that share a vertex
  // with different normals get different groups.
  const int nf = m.faceCount;
  std::vector<DWORD> groups(size_t(nf), 0);
  std::vector<std::optional<Point3>> specified(size_t(m.vertexCount));
  Mesh mesh;
  // Built without groups only to get the host's face normals, which the flat test compares with
  // the three corner normals.
  Build(mesh, m, hostFaces, groups, specified);
  std::vector<bool> faceted(static_cast<size_t>(nf));
  for (int f = 0; f < nf; ++f) {
    const Point3 faceNormal = Written(mesh.getFaceNormal(f));
    faceted[size_t(f)] = SameRow(faceNormal, NormalAt(m, f, 1)) && SameRow(faceNormal, NormalAt(m, f, 2)) &&
                         SameRow(faceNormal, NormalAt(m, f, 3));
  }
  // Unlike at below, this keeps the corners of flat faces too. Both repairs need them: taking a
  // face out of the flat set, and checking that a vertex has a single normal.
  std::vector<std::vector<Corner>> all(size_t(m.vertexCount));  // every corner at each vertex
  for (int f = 0; f < nf; ++f)
    for (int c = 0; c < 3; ++c)
      if (const int v = m.faces[size_t(f) * 4 + size_t(c)]; v >= 0 && v < m.vertexCount)
        all[size_t(v)].push_back({f, c});
  bool tooMany = false;
  // A face taken for flat whose normal is what a smoothed neighbour needs is in a group after
  // all (the two can print alike in the text form): tried again without it.
  for (int round = 0; round < 4; ++round) {
    tooMany = false;
    std::fill(groups.begin(), groups.end(), 0);
    std::vector<std::vector<Corner>> at(static_cast<size_t>(m.vertexCount));
    for (int f = 0; f < nf; ++f)
      for (int c = 0; c < 3; ++c) {
        const int v = m.faces[size_t(f) * 4 + size_t(c)];
        if (v >= 0 && v < m.vertexCount && !faceted[size_t(f)]) at[size_t(v)].push_back({f, c});
      }
    std::vector<int> parent(static_cast<size_t>(nf));
    std::iota(parent.begin(), parent.end(), 0);
    for (const auto& corners : at)
      for (size_t i = 1; i < corners.size(); ++i)
        for (size_t j = 0; j < i; ++j)
          if (SameRow(NormalAt(m, corners[i].face, corners[i].corner + 1),
                      NormalAt(m, corners[j].face, corners[j].corner + 1))) {
            // Joins whole faces, so sharing spreads: if face 0 agrees with face 1 at one vertex
            // and face 1 with face 2 at another, all three get one group even where 0 and 2 do not
            // meet.
            parent[size_t(Find(parent, corners[i].face))] = Find(parent, corners[j].face);
            break;
          }
    // Groups that meet at a vertex with different normals must differ: one bit per group, chosen
    // greedily.
    std::vector<std::vector<int>> touched(static_cast<size_t>(nf));  // by group: the vertices it has corners at
    for (size_t v = 0; v < at.size(); ++v)
      for (const Corner& c : at[v]) {
        auto& list = touched[size_t(Find(parent, c.face))];
        if (list.empty() || list.back() != int(v)) list.push_back(int(v));
      }
    std::vector<int> bit(size_t(nf), -1);
    for (int f = 0; f < nf; ++f) {
      if (faceted[size_t(f)]) continue;
      const int root = Find(parent, f);
      // A group gets its bit at its first face, and its other faces reuse it. Only neighbours that
      // already have a bit count here; a later neighbour will see this one's.
      if (bit[size_t(root)] < 0) {
        uint32_t taken = 0;  // the bits of the groups this one meets with other normals
        for (int v : touched[size_t(root)])
          for (const Corner& a : at[size_t(v)])
            if (Find(parent, a.face) == root)
              for (const Corner& b : at[size_t(v)]) {
                const int other = Find(parent, b.face);
                if (other != root && bit[size_t(other)] >= 0 &&
                    !SameRow(NormalAt(m, a.face, a.corner + 1), NormalAt(m, b.face, b.corner + 1)))
                  taken |= 1u << bit[size_t(other)];
              }
        // Takes the lowest free bit: neighbours on bits 0 and 1 make taken 3, so chosen is 2 and
        // the face's mask 4. With all 32 taken the group falls back to bit 0 and tooMany is set.
        // Testing chosen < 32 first keeps the shift within the word.
        int chosen = 0;
        while (chosen < 32 && (taken >> chosen) & 1) ++chosen;
        if (chosen == 32) tooMany = true, chosen = 0;
        bit[size_t(root)] = chosen;
      }
      groups[size_t(f)] = 1u << bit[size_t(root)];
    }
    Build(mesh, m, hostFaces, groups, specified);
    bool changed = false;
    for (const Corner& w : Differences(mesh, m)) {
      const int v = m.faces[size_t(w.face) * 4 + size_t(w.corner)];
      const Point3 want = NormalAt(m, w.face, w.corner + 1);
      // The wrong corner wants a normal that a face taken for flat has at the same vertex, so that
      // face loses its flat mark and the next round groups it.
      for (const Corner& c : all[size_t(v)])
        if (faceted[size_t(c.face)] && c.face != w.face && SameRow(NormalAt(m, c.face, c.corner + 1), want))
          faceted[size_t(c.face)] = false, changed = true;
    }
    if (!changed) break;
  }
  std::vector<Corner> wrong = Differences(mesh, m);
  if (!wrong.empty()) {
    // A vertex whose corners all carry one normal takes it as its specified normal.
    for (const Corner& w : wrong) {
      const int v = m.faces[size_t(w.face) * 4 + size_t(w.corner)];
      if (specified[size_t(v)]) continue;
      const Point3 n = NormalAt(m, w.face, w.corner + 1);
      bool one = true;
      // One corner with another normal rules the vertex out, because a specified normal is set per
      // vertex, not per corner.
      for (const Corner& c : all[size_t(v)]) one = one && SameRow(NormalAt(m, c.face, c.corner + 1), n);
      if (one) specified[size_t(v)] = n;
    }
    Build(mesh, m, hostFaces, groups, specified);
    wrong = Differences(mesh, m);
  }
  bool allOne = true;
  for (DWORD g : groups) allOne &= g == 1;
  if (!allOne) {
    Json sg = Json::array();
    for (DWORD g : groups) sg.push_back(g);
    o["smoothingGroups"] = sg;
  }
  bool anySpecified = false;
  Json normals = Json::array();
  for (const auto& s : specified) {
    anySpecified |= s.has_value();
    // A null keeps the place of a vertex without one, so the list runs parallel to the vertices.
    normals.push_back(s ? Json::array({double(s->x), double(s->y), double(s->z)}) : Json());
  }
  if (anySpecified) o["specifiedNormals"] = normals;
  // Wrong normals hide tooMany: running out of bits is told only when the normals come out right
  // all the same.
  if (!wrong.empty())
    problem = std::to_string(wrong.size()) + " corner normals cannot be given back by smoothing groups";
  else if (tooMany)
    problem = "more than 32 smoothing groups meet";
  return o;
}

/*
 * Works out the axis-aligned boxes of a model's geometry objects and writes them as text or JSON.
 * ComputeBounds builds the node tree, turns each node's own transform into a world one, then feeds
 * the vertices, plain and transformed, to Box::Add. Boxes keep unrounded doubles; rounding to
 * three decimals waits until BoxText, SizeText or BoxJson writes them.
 */
#include "tools/info/bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "records/geoobject.h"
#include "records/light.h"
#include "records/userdata.h"
#include "tools/info/node_tree.h"

namespace {

// Three decimals, no trailing zeros, and no "-0".
double Rounded(double v) {
  const double r = std::round(v * 1000.0) / 1000.0;
  // Negative zero compares equal to 0.0 as well, so -0.0004, which rounds to -0, leaves here as
  // plain 0.
  return r == 0.0 ? 0.0 : r;
}

std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", Rounded(v));
  std::string s = text;
  // Zeros are stripped only after a decimal point: "2.500" becomes "2.5" and "10.000" becomes
  // "10", the point stopping the loop before the zero of 10. Text without a point, such as "inf",
  // stays as it is.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

// The parent-relative transform of a record that has one (rows: axes, translation).
const float (*TransformOf(const ZR_Object* r))[3] {
  switch (r->type) {
    case ZRID_GEOMOBJECT:
      return static_cast<const ZR_GeoObject*>(r)->nodeTM.tm;
    case ZRID_LIGHT:
    case ZRID_CAMERA:
      return static_cast<const ZR_TargetedNode*>(r)->nodeTM.tm;
    case ZRID_ATTACHMENTPT:
    case ZRID_DATA_TAG:
      return static_cast<const ZR_UserDataNode*>(r)->nodeTM.tm;
    default:
      return nullptr;
  }
}

struct Affine {
  // Starts as the identity, so a record without a transform passes its parent's on unchanged.
  double m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  void Apply(const double p[3], double out[3]) const {
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
  }
  // this followed by o (row vectors: p * this * o).
  Affine Then(const Affine& o) const {
    Affine r;
    // Only row 3, the translation, takes o's translation; rows 0 to 2 are directions. A move by 1
    // along x followed by a scale of 2 and a move by 5 gives 1 * 2 + 5 = 7.
    for (int i = 0; i < 4; ++i)
      for (int c = 0; c < 3; ++c)
        r.m[i][c] = m[i][0] * o.m[0][c] + m[i][1] * o.m[1][c] + m[i][2] * o.m[2][c] + (i == 3 ? o.m[3][c] : 0.0);
    return r;
  }
};

}  // namespace

void Box::Add(const double p[3]) {
  for (int c = 0; c < 3; ++c) {
    // The first point replaces the initial zeros; a plain min and max would pull the origin into
    // the box.
    min[c] = empty ? p[c] : std::min(min[c], p[c]);
    max[c] = empty ? p[c] : std::max(max[c], p[c]);
  }
  empty = false;
}

void Box::Add(const Box& b) {
  // An empty box still holds zero corners, which would otherwise count as points at the origin.
  if (b.empty) return;
  Add(b.min);
  Add(b.max);
}

ModelBounds ComputeBounds(const ZR_ObjectList& objects) {
  std::vector<size_t> roots;
  const std::vector<TreeNode> tree = BuildTree(objects, roots);
  // World transforms, parents first: a parent comes before its children in the tree's nodes.
  std::vector<Affine> world(tree.size());
  for (size_t i = 0; i < tree.size(); ++i) {
    Affine local;
    if (const auto* tm = TransformOf(tree[i].record))
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) local.m[r][c] = TextFloat(tm[r][c]);
    // A parent sits later in the nodes only when it is a solver's constraint. TransformOf gives
    // neither constraints nor solvers a transform, so the local one is then already the world one.
    world[i] = tree[i].parent >= 0 && size_t(tree[i].parent) < i ? local.Then(world[size_t(tree[i].parent)]) : local;
  }
  ModelBounds bounds;
  for (size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].record->type != ZRID_GEOMOBJECT || tree[i].member >= 0) continue;
    const auto* g = static_cast<const ZR_GeoObject*>(tree[i].record);
    // The arrays must hold three floats per vertex before the loop below reads them. A mesh that
    // fails this gets no entry at all, not an empty box.
    if (g->mesh.vertexCount <= 0 || g->mesh.vertices.size() < size_t(g->mesh.vertexCount) * 3) continue;
    MeshBounds mb;
    mb.index = tree[i].index;
    mb.name = g->name.value_or("");
    for (int v = 0; v < g->mesh.vertexCount; ++v) {
      const float* q = g->mesh.vertices.data() + size_t(v) * 3;
      const double p[3] = {TextFloat(q[0]), TextFloat(q[1]), TextFloat(q[2])};
      double w[3];
      world[i].Apply(p, w);
      mb.node.Add(p);
      mb.world.Add(w);
    }
    bounds.whole.Add(mb.world);
    bounds.meshes.push_back(std::move(mb));
  }
  return bounds;
}

std::string BoxText(const Box& b) {
  if (b.empty) return "empty";
  std::string text;
  for (int c = 0; c < 3; ++c)
    text += std::string(c ? ", " : "") + "xyz"[c] + " " + Number(b.min[c]) + " to " + Number(b.max[c]);
  return text;
}

std::string SizeText(const Box& b) {
  if (b.empty) return "0 x 0 x 0";
  return Number(b.max[0] - b.min[0]) + " x " + Number(b.max[1] - b.min[1]) + " x " + Number(b.max[2] - b.min[2]);
}

Json BoxJson(const Box& b) {
  if (b.empty) return nullptr;
  Json j = Json::object();
  j["min"] = Json::array({Rounded(b.min[0]), Rounded(b.min[1]), Rounded(b.min[2])});
  j["max"] = Json::array({Rounded(b.max[0]), Rounded(b.max[1]), Rounded(b.max[2])});
  // The size is taken before rounding, so it can differ in the last decimal from the written
  // corners: 0.0004 to 1.0006 is written as 0 to 1.001 with size 1.
  j["size"] = Json::array({Rounded(b.max[0] - b.min[0]), Rounded(b.max[1] - b.min[1]), Rounded(b.max[2] - b.min[2])});
  return j;
}

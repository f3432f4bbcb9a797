/*
 * Draws a whole scene into one picture. Vertices are moved to world space first, because their
 * bounding box places the camera, and the camera in turn supplies the fallback lights and every
 * projection. The ground comes first, then each mesh is lit at its corners and handed to the
 * rasterizer, which settles visibility through the frame's depth. Wireframe and normal lines need
 * that depth complete, so they run as a second pass over the same faces; markers, scale bar, axes
 * and caption go on last. World and screen positions are kept per mesh and share the mesh's vertex
 * indices.
 */
#include "render/render.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/overlay.h"
#include "render/raster.h"

namespace render {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Bounds of the points added so far. It starts inside out, so the first finite point sets both
// corners, and lo.x > hi.x means that nothing has been added.
struct Box {
  Vec3 lo{kInf, kInf, kInf}, hi{-kInf, -kInf, -kInf};
  void Add(Vec3 p) {
    // One infinite or NaN vertex would otherwise spoil the framing of the whole picture.
    if (!Finite(p)) return;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  bool Empty() const { return !(lo.x <= hi.x); }
};

// The world positions of a mesh's vertices.
std::vector<Vec3> WorldPositions(const MeshInstance& m) {
  const ZR_Mesh& mesh = *m.mesh;
  // Trusts neither the count nor the array alone: a negative count becomes 0, and a short array
  // limits the result to its complete triples.
  const size_t count = std::min(size_t(std::max(mesh.vertexCount, 0)), mesh.vertices.size() / 3);
  std::vector<Vec3> out(count);
  for (size_t i = 0; i < count; ++i)
    out[i] = m.world.Point({mesh.vertices[i * 3], mesh.vertices[i * 3 + 1], mesh.vertices[i * 3 + 2]});
  return out;
}

// The lights a picture is lit by: the model's own, or a key and a fill light that come with
// the view (from the upper left of the eye, and weaker from the right) when it has none.
struct Lighting {
  Vec3 ambient;
  std::vector<SceneLight> lights;

  // Folds ambient lights into one constant term and keeps the other lit ones. A model whose lights
  // are all off or ambient therefore still gets the view's pair.
  Lighting(const ModelScene& scene, const Camera& camera) {
    ambient = scene.hasAmbient ? scene.ambient : Vec3{0.2f, 0.2f, 0.2f};
    for (const SceneLight& l : scene.lights) {
      if (!l.on) continue;
      if (l.kind == LightKind::Ambient)
        ambient = ambient + l.color;
      else
        lights.push_back(l);
    }
    if (!lights.empty()) return;
    // The directions below are the way the light travels, so subtracting towards sends it from the
    // eye's side into the scene; At negates them again.
    const Vec3 towards = camera.forward * -1.0f;
    SceneLight key;
    key.kind = LightKind::Directional;
    key.color = {0.85f, 0.84f, 0.8f};
    key.direction = Normalized(camera.right * 0.45f - camera.up * 0.75f - towards * 0.6f);
    SceneLight fill;
    fill.kind = LightKind::Directional;
    fill.color = {0.22f, 0.24f, 0.28f};
    fill.direction = Normalized(camera.right * -0.7f + camera.up * 0.2f - towards * 0.5f);
    lights = {key, fill};
  }

  // The light that reaches a surface at p with the unit normal n (diffuse only).
  Vec3 At(Vec3 p, Vec3 n) const {
    Vec3 sum = ambient;
    for (const SceneLight& l : lights) {
      Vec3 to;  // from the surface towards the light
      float cone = 1;
      if (l.kind == LightKind::Directional) {
        to = l.direction * -1.0f;
      } else {
        to = Normalized(l.position - p);
        if (l.kind == LightKind::Spot) {
          // The cosine of the angle between the spot's axis and the ray to p; a larger value is
          // nearer the axis. Brightness falls linearly between the two limits: with cosHotspot 0.9
          // and cosFalloff 0.8, a c of 0.85 gives cone 0.5. Getting past both tests implies that
          // the limits differ, so the divisor is not zero.
          const float c = -Dot(to, l.direction);
          if (c <= l.cosFalloff) continue;
          if (c < l.cosHotspot) cone = (c - l.cosFalloff) / (l.cosHotspot - l.cosFalloff);
        }
      }
      const float lambert = Dot(n, to);
      if (lambert > 0) sum = sum + l.color * (lambert * cone);
    }
    return sum;
  }
};

// The texture coordinates of a face's three corners in a map channel, when the mesh has them.
bool FaceUV(const ZR_Mesh& mesh, int channel, int64_t face, float uv[3][2]) {
  // Both branches reduce to the same four values: a vertex array, the face's three indices, and
  // the first vertex and count that those indices are relative to.
  const std::vector<float>* verts = nullptr;
  const int32_t* corners = nullptr;
  int64_t first = 0, count = 0;
  // Channel 1 has arrays of its own; other channels are slices of the shared channel arrays.
  if (channel == 1) {
    if (mesh.texVertexCount <= 0 || mesh.texFaces.size() < size_t(face + 1) * 3) return false;
    verts = &mesh.texVertices;
    corners = &mesh.texFaces[size_t(face) * 3];
    count = std::min<int64_t>(mesh.texVertexCount, int64_t(mesh.texVertices.size() / 3));
  } else {
    const ZR_MapChannel* found = nullptr;
    // The loop has no early exit, so if a channel number occurs twice the last entry counts.
    for (const ZR_MapChannel& c : mesh.channels)
      if (c.channel == channel) found = &c;
    if (!found || face >= found->faceCount) return false;
    // Computed in 64 bits, so that a large firstFace cannot overflow before the range test.
    const int64_t at = (int64_t(found->firstFace) + face) * 3;
    if (found->firstFace < 0 || at < 0 || size_t(at + 3) > mesh.channelFaces.size()) return false;
    verts = &mesh.channelVertices;
    corners = &mesh.channelFaces[size_t(at)];
    first = found->firstVertex;
    count = found->vertexCount;
    if (first < 0 || count < 0 || size_t(first + count) * 3 > mesh.channelVertices.size()) return false;
  }
  // Indices count from the channel's first vertex: with first 10, index 2 reads vertex 12. The
  // stride is three floats, of which two are used. A bad index may leave uv partly filled, so the
  // values count only when the result is true.
  for (int k = 0; k < 3; ++k) {
    const int64_t i = corners[k];
    if (i < 0 || i >= count) return false;
    const size_t at = size_t(first + i) * 3;
    uv[k][0] = (*verts)[at];
    uv[k][1] = (*verts)[at + 1];
  }
  return true;
}

// Calls draw(face, corners a b c, projected, front facing) for every face of m that can be
// drawn: its corners in range and projected, not edge-on, not culled.
template <class Draw>
void EachFace(const MeshInstance& m, const std::vector<Vec3>& world, const std::vector<Projected>& screen,
              const ModelScene& scene, Draw&& draw) {
  const ZR_Mesh& mesh = *m.mesh;
  // A face takes four ints: three vertex indices and the value that SurfaceOfFace maps to a
  // surface.
  const int64_t faces = std::min<int64_t>(mesh.faceCount, int64_t(mesh.faces.size() / 4));
  // screen must be as long as world, since the same checked indices read both.
  const int64_t vertices = int64_t(world.size());
  for (int64_t f = 0; f < faces; ++f) {
    const int32_t* face = &mesh.faces[size_t(f) * 4];
    if (face[0] < 0 || face[0] >= vertices || face[1] < 0 || face[1] >= vertices || face[2] < 0 || face[2] >= vertices)
      continue;
    const Projected& a = screen[size_t(face[0])];
    const Projected& b = screen[size_t(face[1])];
    const Projected& c = screen[size_t(face[2])];
    if (!a.ok || !b.ok || !c.ok) continue;
    // Counter-clockwise as seen is the front (the file's corners are wound so for mirrored
    // nodes too).
    const float area = -((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    if (area == 0 || !std::isfinite(area)) continue;
    // Screen y grows downwards, so the sign was turned above. Corners (0, 0), (10, 0), (0, -10)
    // run counter-clockwise to the eye and give +100, a front face.
    const bool front = area > 0;
    const int surface = m.SurfaceOfFace(face[3]);
    // A negative surface means that the face has none; it then counts as one-sided.
    const bool twoSided = surface >= 0 && scene.surfaces[size_t(surface)].twoSided;
    if (!front && mesh.backfaceCull && !twoSided) continue;
    draw(f, face, front, surface);
  }
}

// Lights each face at its corners and lets FillTriangle blend the result, so shading is smooth
// where neighbouring corner normals agree.
void DrawMesh(Frame& frame, const Lighting& lighting, const ModelScene& scene, const MeshInstance& m,
              const std::vector<Vec3>& world, const std::vector<Projected>& screen) {
  const ZR_Mesh& mesh = *m.mesh;
  // There are twelve floats per face: three that are skipped here, then one normal for each
  // corner. If the array is too short for all faces, none of it is used.
  const bool hasNormals = mesh.normals.size() >= size_t(std::max(mesh.faceCount, 0)) * 12;
  static const Surface kDefault;
  EachFace(m, world, screen, scene, [&](int64_t f, const int32_t* face, bool front, int surfaceIndex) {
    const Surface& surface = surfaceIndex >= 0 ? scene.surfaces[size_t(surfaceIndex)] : kDefault;
    const Vec3 p[3] = {world[size_t(face[0])], world[size_t(face[1])], world[size_t(face[2])]};
    const Vec3 geometric = Normalized(Cross(p[1] - p[0], p[2] - p[0]));
    float uv[3][2] = {};
    // A face without usable coordinates falls back to the surface's plain colour, as does a
    // surface without a bitmap.
    const Image* bitmap = surface.bitmap && FaceUV(mesh, surface.mapChannel, f, uv) ? surface.bitmap : nullptr;
    Corner corners[3];
    for (int k = 0; k < 3; ++k) {
      Vec3 n = geometric;
      if (hasNormals) {
        // For face 2, corner 1 this starts at 24 + 3 + 3 = 30.
        const float* fn = &mesh.normals[size_t(f) * 12 + 3 + size_t(k) * 3];
        const Vec3 given = Normalized(m.normalWorld.Vector({fn[0], fn[1], fn[2]}));
        // Normalized returns zero for a degenerate normal, which would leave the corner with
        // ambient light alone; the face's geometric normal stands in for it.
        if (given.x != 0 || given.y != 0 || given.z != 0) n = given;
      }
      if (!front) n = n * -1.0f;  // the back of a two-sided face is lit as its front
      const Projected& s = screen[size_t(face[k])];
      Corner& c = corners[k];
      c.x = s.x;
      c.y = s.y;
      c.key = s.key;
      c.invW = s.invW;
      c.u = uv[k][0] * surface.uTiling + surface.uOffset;
      c.v = uv[k][1] * surface.vTiling + surface.vOffset;
      c.light = lighting.At(p[k], n);
    }
    FillTriangle(frame, corners[0], corners[1], corners[2], bitmap, surface.color);
  });
}

}  // namespace

Image Render(const ModelScene& scene, const RenderOptions& options) {
  const int width = std::clamp(options.width, kMinPictureSide, kMaxPictureSide);
  const int height = std::clamp(options.height, kMinPictureSide, kMaxPictureSide);

  // One entry per mesh, in scene order; the loops below index world, screen and scene.meshes
  // together.
  std::vector<std::vector<Vec3>> world;
  world.reserve(scene.meshes.size());
  Box box;
  for (const MeshInstance& m : scene.meshes) {
    world.push_back(WorldPositions(m));
    for (const Vec3& p : world.back()) box.Add(p);
  }
  // Lights and markers widen the box on request, or when no mesh has a finite vertex to frame.
  if (options.frameAll || box.Empty()) {
    for (const SceneLight& l : scene.lights)
      if (l.kind != LightKind::Directional && l.kind != LightKind::Ambient) box.Add(l.position);
    for (const Marker& marker : scene.markers) box.Add(marker.position);
  }
  if (box.Empty()) box.Add({0, 0, 0});
  // A box that is a single point has no size to fit a view to, so it grows to a cube of side 1
  // around that point. A box that is flat on one or two axes stays as it is.
  if (box.lo.x == box.hi.x && box.lo.y == box.hi.y && box.lo.z == box.hi.z) {
    box.Add(box.lo - Vec3{0.5f, 0.5f, 0.5f});
    box.Add(box.hi + Vec3{0.5f, 0.5f, 0.5f});
  }
  const Camera camera(options.view, options.perspective, box.lo, box.hi, width, height);
  // Grows by whole steps with the shorter side: 600 pixels give 1, 1000 give 2.
  const int textScale = std::max(1, std::min(width, height) / 500);

  Frame frame(width, height, Palette::kBackground);
  const Vec3 span = box.hi - box.lo;
  // Starts from an eighth of the longest side, so a span of 40 passes 5 to RoundUp. The caption
  // prints the text of this same length.
  const RoundLength grid = RoundUp(double(std::max({span.x, span.y, span.z})) / 8.0);
  DrawGround(frame, camera, box.lo, box.hi, grid.value);

  const Lighting lighting(scene, camera);
  std::vector<std::vector<Projected>> screen(scene.meshes.size());
  for (size_t i = 0; i < scene.meshes.size(); ++i) {
    screen[i].resize(world[i].size());
    for (size_t v = 0; v < world[i].size(); ++v) screen[i][v] = camera.Project(world[i][v]);
    DrawMesh(frame, lighting, scene, scene.meshes[i], world[i], screen[i]);
  }

  // Runs after all meshes are filled; within the loop above, a line could show through a mesh that
  // was drawn later.
  if (options.wireframe || options.normals) {
    // Depth keys of the framed box, for how far behind a surface a line may still show.
    float keyLo = kInf, keyHi = -kInf;
    // Each bit of corner picks lo or hi on one axis: 5 is hi x, lo y, hi z.
    for (int corner = 0; corner < 8; ++corner) {
      const Projected p = camera.Project(
          {corner & 1 ? box.hi.x : box.lo.x, corner & 2 ? box.hi.y : box.lo.y, corner & 4 ? box.hi.z : box.lo.z});
      if (!p.ok) continue;
      keyLo = std::min(keyLo, p.key);
      keyHi = std::max(keyHi, p.key);
    }
    // Edges lie exactly on the surfaces they outline, so without some tolerance rounding would
    // break them up. It is 0.4% of the box's key range: keys from 2 to 12 give 0.04. If no corner
    // projects, the range is still inside out and the bias is 0.
    const float bias = keyHi > keyLo ? (keyHi - keyLo) * 0.004f : 0;
    const float normalLength = Length(span) * 0.03f;
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
      const MeshInstance& m = scene.meshes[i];
      const bool hasNormals = m.mesh->normals.size() >= size_t(std::max(m.mesh->faceCount, 0)) * 12;
      // EachFace applies the same tests as for the fill, so skipped or culled faces get no lines
      // either.
      EachFace(m, world[i], screen[i], scene, [&](int64_t f, const int32_t* face, bool, int) {
        for (int k = 0; k < 3; ++k) {
          const Projected& a = screen[i][size_t(face[k])];
          if (options.wireframe) {
            const Projected& b = screen[i][size_t(face[(k + 1) % 3])];
            DrawLine(frame, {a.x, a.y, a.key}, {b.x, b.y, b.key}, {18, 18, 22}, LineDepth::Visible, bias);
          }
          if (options.normals && hasNormals) {
            const float* fn = &m.mesh->normals[size_t(f) * 12 + 3 + size_t(k) * 3];
            // Shown as stored, without DrawMesh's flip for back faces or its fallback; a zero
            // normal puts the tip on the corner itself.
            const Vec3 n = Normalized(m.normalWorld.Vector({fn[0], fn[1], fn[2]}));
            const Projected tip = camera.Project(world[i][size_t(face[k])] + n * normalLength);
            if (tip.ok)
              DrawLine(frame, {a.x, a.y, a.key}, {tip.x, tip.y, tip.key}, {90, 220, 255}, LineDepth::Visible, bias);
          }
        }
      });
    }
  }

  DrawMarkers(frame, camera, scene, textScale);
  Image& image = frame.image;
  DrawScaleBar(image, camera, options.unitName, textScale);
  DrawAxes(image, camera, textScale);
  std::vector<std::string> caption;
  if (!options.title.empty()) caption.push_back(options.title);
  caption.push_back(std::string(ViewName(options.view)) + " view" + (options.perspective ? " (perspective)" : "") +
                    ", grid " + grid.text + " " + options.unitName);
  DrawCaption(image, caption, textScale);
  // A member of a local is not moved implicitly on return, so without std::move the pixels would
  // be copied.
  return std::move(frame.image);
}

}  // namespace render

// Assimp lights and cameras as the host's. Each stands where its node stands (Assimp's own
// position of a light or camera is not used: its importers disagree on whether it repeats the
// node's); its direction and up vector turn it within the node, as the host's lights and cameras
// look along their node's -Z with +Y up.
#include <algorithm>
#include <cmath>
#include <memory>

#include "host/loaders/assimp/convert.h"
#include "host/scene/objects.h"

namespace host::interchange {
namespace {

constexpr float kDegrees = 180.0f / PI;

// The rows of the turn that makes -Z look along `look` with +Y towards `up`.
Matrix3 LookFrame(const aiVector3D& look, const aiVector3D& up) {
  Point3 z = -Normalize(HostPoint(look));
  if (!Finite(look) || z.LengthSquared() < 0.5f) z = Point3(0, 0, 1);
  Point3 y = Finite(up) ? HostPoint(up) : Point3(0, 1, 0);
  Point3 x = CrossProd(y, z);
  if (x.LengthSquared() < 1e-12f) {
    // An up vector along the view: any other will do.
    y = std::fabs(z.y) < 0.9f ? Point3(0, 1, 0) : Point3(1, 0, 0);
    x = CrossProd(y, z);
  }
  x = Normalize(x);
  y = CrossProd(z, x);
  return Matrix3(x, y, z, Point3(0, 0, 0));
}

// The length of a look vector: the distance to a target where the format has one, else 1.
float Distance(const aiVector3D& look) {
  const float d = Finite(look) ? look.Length() : 0.0f;
  return d > 0.0f && std::isfinite(d) ? d : 1.0f;
}

// The number under key of a node's metadata, whatever its type.
bool MetaValue(const aiMetadata* meta, const char* key, double& out) {
  if (!meta) return false;
  float f;
  double d;
  int32_t i;
  if (meta->Get(key, d)) return out = d, true;
  if (meta->Get(key, f)) return out = f, true;
  if (meta->Get(key, i)) return out = i, true;
  return false;
}

}  // namespace

Object* LightFor(Context& c, const aiLight& light, const aiNode& node, Matrix3& frame) {
  auto made = std::make_unique<HostLight>();
  LightState& s = made->state;
  const std::string name = light.mName.C_Str();
  switch (light.mType) {
    case aiLightSource_DIRECTIONAL:
      s.type = DIRECT_LGT;
      break;
    case aiLightSource_SPOT:
      s.type = SPOT_LGT;
      break;
    case aiLightSource_AMBIENT:
      s.type = AMBIENT_LGT;
      break;
    case aiLightSource_POINT:
      s.type = OMNI_LGT;
      break;
    case aiLightSource_AREA:
      s.type = OMNI_LGT;
      c.notes.Add("area lights (read as omni lights)", name);
      break;
    default:
      s.type = OMNI_LGT;
      c.notes.Add("lights of no known kind (read as omni lights)", name);
      break;
  }
  made->extras.className = LightClassName(s.type);
  // Colour times intensity: the brightest component above 1 becomes the multiplier.
  const aiColor3D& col = light.mColorDiffuse;
  float r = col.r, g = col.g, b = col.b;
  if (!(std::isfinite(r) && std::isfinite(g) && std::isfinite(b))) r = g = b = 1;
  const float brightest = std::max({r, g, b});
  s.intens = brightest > 1.0f ? brightest : 1.0f;
  s.color = Color(r / s.intens, g / s.intens, b / s.intens);
  // Cone angles: full angles, but glTF's are measured from the axis.
  s.hotsize = 43.0f, s.fallsize = 45.0f;
  if (s.type == SPOT_LGT) {
    const float scale = c.format == Format::Gltf ? 2.0f : 1.0f;
    float inner = light.mAngleInnerCone * scale * kDegrees, outer = light.mAngleOuterCone * scale * kDegrees;
    if (!std::isfinite(inner)) inner = 43.0f;
    if (!std::isfinite(outer)) outer = 45.0f;
    s.fallsize = std::clamp(std::max(inner, outer), 0.0f, 180.0f);
    s.hotsize = std::clamp(std::min(inner, outer), 0.0f, 180.0f);
  }
  // Far attenuation: to glTF's range, or to where 1 / (constant + linear d + quadratic d^2)
  // has fallen to 1/256.
  double range = 0;
  const double k0 = light.mAttenuationConstant, k1 = light.mAttenuationLinear, k2 = light.mAttenuationQuadratic;
  double end = 0;
  if (c.format == Format::Gltf && MetaValue(node.mMetaData, "PBR_LightRange", range) && range > 0)
    end = range;
  else if (k2 > 0)
    end = (-k1 + std::sqrt(k1 * k1 + 4 * k2 * (256 - k0))) / (2 * k2);
  else if (k1 > 0)
    end = (256 - k0) / k1;
  if (s.type != DIRECT_LGT && std::isfinite(end) && end > 0 && end < 3.4e38) {
    s.useAtten = 1;
    s.attenStart = 0;
    s.attenEnd = float(end);
  }
  frame = s.type == SPOT_LGT || s.type == DIRECT_LGT ? LookFrame(light.mDirection, light.mUp) : Matrix3(1);
  made->targetDistance = Distance(light.mDirection);
  return c.scene.Own(std::move(made));
}

Object* CameraFor(Context& c, const aiCamera& camera, Matrix3& frame, float& targetDistance) {
  auto made = std::make_unique<HostCamera>();
  CameraState& s = made->state;
  float fov = camera.mHorizontalFOV;
  const float aspect = camera.mAspect;
  // Assimp gives a glTF camera's vertical angle times the aspect ratio.
  if (c.format == Format::Gltf && aspect > 0 && std::isfinite(aspect))
    fov = 2.0f * std::atan(aspect * std::tan(fov / aspect / 2.0f));
  if (!(fov > 0.0f && fov < PI)) {
    c.notes.Add("cameras without a field of view (orthographic; read with 45 degrees)", camera.mName.C_Str());
    fov = DegToRad(45.0f);
  }
  s.fov = fov;
  if (std::isfinite(camera.mClipPlaneNear) && std::isfinite(camera.mClipPlaneFar) && camera.mClipPlaneNear >= 0 &&
      camera.mClipPlaneFar > camera.mClipPlaneNear) {
    s.manualClip = 1;
    s.hither = camera.mClipPlaneNear;
    s.yon = camera.mClipPlaneFar;
  }
  s.nearRange = s.hither, s.farRange = s.yon;
  s.tdist = targetDistance = Distance(camera.mLookAt);
  frame = LookFrame(camera.mLookAt, camera.mUp);
  return c.scene.Own(std::move(made));
}

}  // namespace host::interchange

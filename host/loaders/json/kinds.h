// The names a scene file gives classes and kinds by, and what each stands for: the tables the
// loader reads names against (docs/scene-files.md lists them).
#pragma once

#include <span>

#include "host/scene/catalogue.h"

namespace host {

using NameTable = std::span<const char* const>;

// Object "type"s, in the order of ObjectType.
enum ObjectType {
  kMeshType,
  kBoxType,
  kSphereType,
  kCylinderType,
  kPlaneType,
  kShapeType,
  kLightType,
  kCameraType,
  kHelperType,
  kGenericType
};
inline constexpr const char* kObjectTypes[] = {"mesh",  "box",   "sphere", "cylinder", "plane",
                                               "shape", "light", "camera", "helper",   "generic"};

// Lights: "kind" in light-state type order (their class names are the catalogue's).
inline constexpr const char* kLightKinds[] = {"omni", "spot", "directional", "ambient"};
inline constexpr const char* kShadowMethods[] = {"none", "map", "raytraced"};
inline constexpr const char* kSpotShapes[] = {"rect", "circle"};

// Helper objects by "class": the word of each kind of the host's catalogue.
struct HelperName {
  const char* name;
  HelperKind kind;
};
extern const std::span<const HelperName> kHelpers;

// Utilities by "class".
struct UtilityName {
  const char* name;
  UtilityKind kind;
};
extern const std::span<const UtilityName> kUtilities;

// Scene units ("system"), in the host's unit-type order.
inline constexpr const char* kUnitSystems[] = {"inches", "feet", "miles", "millimeters", "centimeters", "meters"};

// Materials: "class", the map slots in host order, "shading", "transparencyType".
inline constexpr const char* kMaterialClasses[] = {"standard", "multi", "other"};
inline constexpr const char* kMapSlotNames[] = {
    "ambient", "diffuse",     "specular", "shininess",  "shininessStrength", "selfIllum",
    "opacity", "filterColor", "bump",     "reflection", "refraction",        "displacement"};
inline constexpr const char* kShadings[] = {"constant", "phong", "metal", "blinn"};
inline constexpr const char* kTransparencyTypes[] = {"subtractive", "additive", "filter"};

// Maps: "class", "filter", the generator's "mapping".
inline constexpr const char* kMapClasses[] = {"bitmap", "other"};
inline constexpr const char* kFilters[] = {"pyramidal", "summedArea", "none"};
inline constexpr const char* kMappings[] = {"explicit", "spherical", "cylindrical", "shrinkwrap", "screen"};

}  // namespace host

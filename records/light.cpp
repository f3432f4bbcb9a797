/*
 * Fills light records from host nodes and moves them to and from the export stream.
 * ZR_TargetedNode carries the name and the transforms of node and target, and ZR_Light adds its
 * own values around that shared part. Binary output and reading must keep the same field order,
 * because no field carries a tag; later fields are guarded by the record version. The text form is
 * only written, and it leaves out lines that mean nothing for the light's type.
 */
#include "records/light.h"

#include <string>

#include "format/io.h"
#include "format/messages.h"
#include "format/settings.h"
#include "records/common.h"

// The node must not be null. Without a target, targetTM and hasTarget keep their initial empty
// state.
void ZR_TargetedNode::TakeNode(INode* node, TimeValue t) {
  nodeTM = ZR_NodeTM(node, t, true);
  SetName(node->GetName());
  if (INode* target = node->GetTarget()) {
    targetTM = ZR_NodeTM(target, t, true);
    hasTarget = 1;
  }
}

int ZR_TargetedNode::SharedSize() {
  // In order: the name's length word, the name, the node transform's 12-byte header and payload,
  // the hasTarget word, then the target's header and payload. A stored name of 5 bytes and no
  // target give 4 + 5 + 12 + 4 = 25 plus the node transform's payload.
  return 4 + StoredLength(name) + 12 + nodeTM.Size() + 4 + (TargetPresent() ? 12 + targetTM.Size() : 0);
}

int ZR_TargetedNode::WriteShared(ZR_Stream* stream) {
  if (!WriteString(stream, name)) return 0;
  nodeTM.Write(stream);
  // The flag goes out before the target's transform, because ReadShared needs it to decide whether
  // a transform follows.
  if (!WriteInt(stream, hasTarget)) return 0;
  if (TargetPresent()) targetTM.Write(stream);
  return 1;
}

void ZR_TargetedNode::WriteTransforms(ZR_Stream* stream) {
  nodeTM.Write(stream);
  if (TargetPresent()) targetTM.Write(stream);
}

int ZR_TargetedNode::WriteFailed() const {
  ShowError(("Error Writing " + std::string(recordName) + " Data").c_str());
  return 0;
}

// The record's type must already be consumed. Each step depends on the one before: the version
// tells whether a size word exists, and TargetPresent can only judge hasTarget once it has been
// read.
int ZR_TargetedNode::ReadShared(ZR_Stream* stream, ZR_FieldReader& in, int32_t newest) {
  if (!in.Version(version, newest)) return in.Fail(recordName, "unknown record version");
  if (version >= 2 && !in.Value(size)) return in.Fail(recordName);
  if (!in.String(nameLength, name, "node name")) return in.Fail(recordName, "bad node name");
  if (!nodeTM.Read(stream)) return in.Fail(recordName, "bad node transform");
  if (!in.Value(hasTarget)) return in.Fail(recordName);
  if (TargetPresent() && !targetTM.Read(stream)) return in.Fail(recordName, "bad target transform");
  return 1;
}

namespace {
// Version 2 brought the size word and version 3 the far attenuation flag; Read tests for both, so
// a further field needs a new number and its own test.
constexpr int32_t kLightVersion = 3;

// Text names of the light types; 3 (ambient) has no line, 4 is known to the writer only.
const char* LightTypeName(int32_t type) {
  switch (type) {
    case 0:
      return "Omni";
    case 1:
      return "Target";
    case 2:
      return "Directional";
    case 4:
      return "Free";
    default:
      return nullptr;
  }
}

const char* ShadowName(int32_t shadows) {
  switch (shadows) {
    case 1:
      return "Mapped";
    case 2:
      return "Raytraced";
    default:
      return "Off";
  }
}
}  // namespace

ZR_Light::ZR_Light() : ZR_TargetedNode("ZR_Light") {
  type = ZRID_LIGHT;
  version = kLightVersion;
}

ZR_Light::ZR_Light(INode* node, Object* evaluated, TimeValue t) : ZR_Light() {
  if (!node) return;
  TakeNode(node, t);
  // An object that is not a light leaves a record with name and transforms but default light
  // values.
  if (!evaluated || evaluated->SuperClassID() != LIGHT_CLASS_ID) return;
  auto* light = static_cast<LightObject*>(evaluated);

  Interval valid = FOREVER;
  LightState ls;
  light->EvalLightState(t, valid, &ls);
  // A type outside the host's range is ignored and the light stays an omni (0).
  if (ls.type >= OMNI_LGT && ls.type <= AMBIENT_LGT) lightType = ls.type;
  const int method = light->GetShadowMethod();
  if (method >= 0 && method <= 2) shadows = method;
  useLight = light->GetUseLight();
  // Only the host's standard lights know a spot shape.
  if (auto* standard = dynamic_cast<GenLight*>(light)) spotShape = standard->GetSpotShape() ? 1 : 0;
  color = PackColor(ls.color);
  intensity = ls.intens;
  aspect = ls.aspect;
  // An omni light has no cone, so both values stay 0; the binary form still stores them.
  if (lightType != OMNI_LGT) {
    hotspot = ls.hotsize;
    falloff = ls.fallsize;
  }
  if (lightType != DIRECT_LGT && ls.useAtten) {
    useFarAttenuation = 1;
    attenStart = ls.attenStart;
    attenEnd = ls.attenEnd;
  }
  // The host narrows the interval it is given, so the next query starts again from FOREVER.
  valid = FOREVER;
  targetDistance = ScaleLength(light->GetTDist(t, valid));
}

int ZR_Light::Size() {
  // The light's own part is twelve four-byte fields: 3 integers, the colour, 7 floats and the
  // attenuation flag, 12 * 4 = 48. spotShape is not counted, as it appears in the text form only.
  size = SharedSize() + 48;
  return size;
}

int ZR_Light::Write(ZR_Stream* stream) {
  if (!stream) return 0;
  // Sizes are settled before the header goes out, since the header carries this one.
  Size();
  if (!ZR_Object::Write(stream)) return WriteFailed();

  if (stream->mode == Binary) {
    // These arrays fix the order on disk, and Read takes the same fields one by one; reordering
    // either side alone would shift values silently.
    const int32_t ints[3] = {lightType, shadows, useLight};
    const float floats[7] = {intensity, aspect, hotspot, falloff, attenStart, attenEnd, targetDistance};
    if (!WriteShared(stream) || !stream->WriteRaw(ints, 4, 3) || !WriteUInt(stream, color) ||
        !stream->WriteRaw(floats, 4, 7) || !WriteUInt(stream, useFarAttenuation))
      return WriteFailed();
    return 1;
  }

  if (!OpenBlock(stream) || !TextLine(stream, "*NODE_NAME", name)) return WriteFailed();
  WriteTransforms(stream);
  if (const char* typeName = LightTypeName(lightType))
    if (!TextLine(stream, "*LIGHT_TYPE", typeName)) return WriteFailed();
  if (!TextLine(stream, "*LIGHT_SHADOWS", ShadowName(shadows)) || !IntLine(stream, "*LIGHT_USELIGHT", useLight) ||
      !TextLine(stream, "*LIGHT_SPOTSHAPE", spotShape ? "Circle" : "Rect") || !HexLine(stream, "*LIGHT_COLOR", color) ||
      !FloatLine(stream, "*LIGHT_INTENS", intensity) || !FloatLine(stream, "*LIGHT_ASPECT", aspect))
    return WriteFailed();
  if (lightType != OMNI_LGT &&
      (!FloatLine(stream, "*LIGHT_HOTSPOT", hotspot) || !FloatLine(stream, "*LIGHT_FALLOFF", falloff)))
    return WriteFailed();
  // These lines appear even when far attenuation is off, then with the initial zeros.
  if (lightType != DIRECT_LGT &&
      (!FloatLine(stream, "*LIGHT_ATTNSTART", attenStart) || !FloatLine(stream, "*LIGHT_ATTNEND", attenEnd)))
    return WriteFailed();
  if (!FloatLine(stream, "*LIGHT_TDIST", targetDistance) ||
      !IntLine(stream, "*USE FAR ATTENUATION = ", int32_t(useFarAttenuation)) || !CloseBlock(stream))
    return WriteFailed();
  return 1;
}

int ZR_Light::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  ReadScope scope(stream, "*LIGHT");
  ZR_FieldReader in(stream);
  if (!ReadShared(stream, in, kLightVersion)) return 0;
  if (!in.Value(lightType) || !in.Value(shadows) || !in.Value(useLight) || !in.Value(color) || !in.Value(intensity) ||
      !in.Value(aspect) || !in.Value(hotspot) || !in.Value(falloff) || !in.Value(attenStart) || !in.Value(attenEnd) ||
      !in.Value(targetDistance))
    return in.Fail(recordName);
  // Records of version 1 or 2 end before this field, and the flag keeps its initial 0.
  if (version >= 3 && !in.Value(useFarAttenuation)) return in.Fail(recordName);
  return 1;
}

/*
 * Samples a camera node at one time into a record, writes it in binary or text form, and reads the
 * binary form back. Size, the binary branch of Write, and Read must agree on the same seven
 * fields, in the same order, after the shared part.
 */
#include "records/camera.h"

#include "format/io.h"
#include "format/settings.h"
#include "records/common.h"

namespace {
constexpr int32_t kCameraVersion = 2;
}  // namespace

ZR_Camera::ZR_Camera() : ZR_TargetedNode("ZR_Camera") {
  type = ZRID_CAMERA;
  version = kCameraVersion;
}

ZR_Camera::ZR_Camera(INode* node, Object* evaluated, TimeValue t) : ZR_Camera() {
  if (!node) return;
  TakeNode(node, t);
  // Anything but a camera object keeps the node's data and leaves the camera fields at zero.
  if (!evaluated || evaluated->SuperClassID() != CAMERA_CLASS_ID) return;
  auto* camera = static_cast<CameraObject*>(evaluated);

  Interval valid = FOREVER;
  CameraState cs;
  camera->EvalCameraState(t, valid, &cs);
  manualClip = cs.manualClip;
  if (manualClip) {
    hither = ScaleLength(cs.hither);
    yon = ScaleLength(cs.yon);
  }
  nearRange = ScaleLength(cs.nearRange);
  farRange = ScaleLength(cs.farRange);
  fov = cs.fov;  // an angle: no unit scale
  // Reset because evaluating the state may have narrowed the interval.
  valid = FOREVER;
  targetDistance = ScaleLength(camera->GetTDist(t, valid));
}

int ZR_Camera::Size() {
  // 28 bytes are seven 4-byte fields: manualClip and the six floats.
  size = SharedSize() + 28;
  return size;
}

int ZR_Camera::Write(ZR_Stream* stream) {
  if (!stream) return 0;
  Size();
  if (!ZR_Object::Write(stream)) return WriteFailed();

  if (stream->mode == Binary) {
    // This is the order Read expects; a new field must be added here, in Size and in Read.
    const float floats[6] = {hither, yon, nearRange, farRange, fov, targetDistance};
    if (!WriteShared(stream) || !WriteInt(stream, manualClip) || !stream->WriteRaw(floats, 4, 6)) return WriteFailed();
    return 1;
  }

  // Unlike the light's, the type line comes before the transforms.
  if (!OpenBlock(stream) || !TextLine(stream, "*NODE_NAME", name) ||
      !TextLine(stream, "*CAMERA_TYPE", hasTarget ? "Target" : "Free"))
    return WriteFailed();
  WriteTransforms(stream);
  if (!FloatLine(stream, "*CAMERA_HITHER", hither) || !FloatLine(stream, "*CAMERA_YON", yon) ||
      !FloatLine(stream, "*CAMERA_NEAR", nearRange) || !FloatLine(stream, "*CAMERA_FAR", farRange) ||
      !FloatLine(stream, "*CAMERA_FOV", fov) || !FloatLine(stream, "*CAMERA_TDIST", targetDistance) ||
      !CloseBlock(stream))
    return WriteFailed();
  return 1;
}

int ZR_Camera::Read(ZR_Stream* stream) {
  // Text streams are turned away before anything is read, with no message.
  if (!stream || stream->mode != Binary) return 0;
  ReadScope scope(stream, "*CAMERA");
  ZR_FieldReader in(stream);
  if (!ReadShared(stream, in, kCameraVersion)) return 0;
  if (!in.Value(manualClip) || !in.Value(hither) || !in.Value(yon) || !in.Value(nearRange) || !in.Value(farRange) ||
      !in.Value(fov) || !in.Value(targetDistance))
    return in.Fail(recordName);
  return 1;
}

/*
 * Keeps the physics world's settings as one flat record and moves it to and from a stream. The
 * constructor fills it from a HavokWorldInfo, bringing lengths to export units; it can then be
 * turned to the Direct3D axes and written as binary or text. Read takes binary only and begins at
 * the version, so the caller must already have read the type. Binary fields carry no keys, so
 * Write and Read have to keep the same order and widths.
 */
#include "havok/simulation.h"

#include "format/io.h"
#include "format/messages.h"
#include "format/settings.h"
#include "havok/world.h"
#include "records/common.h"
#include "records/direct3d.h"

namespace {
constexpr int32_t kSimulationVersion = 2;
constexpr const char* kRecord = "ZR_HavokSimulation";
constexpr const char* kWriteError = "Error Writing ZR_HavokSimulation Data";
// Name length, then 3 + 9 four-byte values and three flag bytes, without padding.
constexpr int32_t kFixedPayload = 55;
}  // namespace

ZR_HavokSimulation::ZR_HavokSimulation() {
  type = ZRID_HAVOK_SIMOBJECT;
  version = kSimulationVersion;
}

ZR_HavokSimulation::ZR_HavokSimulation(const HavokWorldInfo& info) : ZR_HavokSimulation() {
  // Gravity is a length per time squared, so each component scales as a length does. The tolerance
  // is scaled too, while the scale factor, drags and frequencies are copied as they are.
  for (int i = 0; i < 3; ++i) gravity[i] = ScaleLength(info.gravity[i]);
  worldScale = info.worldScale;
  tolerance = ScaleLength(info.tolerance);
  resolver = info.resolver;
  includeDrag = info.includeDrag;
  linearDrag = info.linearDrag;
  angularDrag = info.angularDrag;
  includeDeactivator = info.includeDeactivator;
  shortFrequency = info.shortFrequency;
  longFrequency = info.longFrequency;
  useFastSubspace = info.useFastSubspace;
  updatesPerTimeStep = info.updatesPerTimeStep;
  collisionPairCount = info.collisionGroupCount;
}

int ZR_HavokSimulation::Size() {
  // The fixed part is 4 + 12 + 36 + 3 = 55 bytes, and a nameLength of 6 makes the size 61. Type,
  // version and the size word itself are not counted. A field added to the binary form must be
  // added to the constant as well.
  size = kFixedPayload + nameLength;
  return size;
}

// Gravity is the record's only vector; the other fields are scalars and do not depend on the axes.
void ZR_HavokSimulation::ConvertToD3D() { SwapYZ(gravity); }

int ZR_HavokSimulation::Write(ZR_Stream* stream) {
  if (!ZR_WriteHeader(*this, stream, kWriteError, kAppErrorTitle)) return 0;
  auto fail = [] {
    ShowMessage(kWriteError, kAppErrorTitle);
    return 0;
  };
  if (stream->mode == Binary) {
    // The chain stops at the first failed write, so what went out before it stays in the stream.
    // The three flags take one byte each, the numbers four.
    const bool ok =
        WriteString(stream, name) && stream->WriteRaw(gravity, sizeof(float), 3) && WriteFloat(stream, worldScale) &&
        WriteFloat(stream, tolerance) && WriteInt(stream, resolver) && WriteByte(stream, includeDrag) &&
        WriteFloat(stream, linearDrag) && WriteFloat(stream, angularDrag) && WriteByte(stream, includeDeactivator) &&
        WriteFloat(stream, shortFrequency) && WriteFloat(stream, longFrequency) && WriteByte(stream, useFastSubspace) &&
        WriteFloat(stream, updatesPerTimeStep) && WriteInt(stream, collisionPairCount);
    return ok ? 1 : fail();
  }
  // Here the flags are printed as integers. Gravity is formatted in place because it puts three
  // values on one line: a tab after the key, then blanks between the numbers.
  const bool ok =
      OpenBlock(stream) && TextLine(stream, "*NODE_NAME", name) &&
      stream->Printf("%s%s\t%f %f %f\n", stream->Indent(), "*GRAVITY", gravity[0], gravity[1], gravity[2]) &&
      FloatLine(stream, "*WORLDSCALE", worldScale) && FloatLine(stream, "*SIMTOLERANCE", tolerance) &&
      IntLine(stream, "*RESOLVER", resolver) && IntLine(stream, "*INCLUDE_DRAG", includeDrag) &&
      FloatLine(stream, "*LINEAR_DRAG", linearDrag) && FloatLine(stream, "*ANGULAR_DRAG", angularDrag) &&
      IntLine(stream, "*INCLUDE_DEACTIVATOR", includeDeactivator) && FloatLine(stream, "*SHORTFREQ", shortFrequency) &&
      FloatLine(stream, "*LONGFREQ", longFrequency) && IntLine(stream, "*USE_FAST_SUBSPACE", useFastSubspace) &&
      FloatLine(stream, "*UPDATES_PER_TIMESTEP", updatesPerTimeStep) &&
      IntLine(stream, "*NUM_COLLISION_PAIRS", collisionPairCount) && CloseBlock(stream);
  return ok ? 1 : fail();
}

int ZR_HavokSimulation::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  ZR_FieldReader in(stream);
  if (!in.Version(version, kSimulationVersion)) return in.Fail(kRecord, "unknown record version");
  // A version 1 record goes straight from the version to the name. The size is only stored; it
  // does not steer the reading of the fields below.
  if (version >= 2 && !in.Value(size)) return in.Fail(kRecord);
  if (!in.String(nameLength, name, "name")) return in.Fail(kRecord, "bad name");
  // Fields are stored as they are read, so a record whose Read returned 0 may be partly filled.
  const bool ok = in.Value(gravity, "gravity") && in.Value(worldScale) && in.Value(tolerance) && in.Value(resolver) &&
                  in.Value(includeDrag) && in.Value(linearDrag) && in.Value(angularDrag) &&
                  in.Value(includeDeactivator) && in.Value(shortFrequency) && in.Value(longFrequency) &&
                  in.Value(useFastSubspace) && in.Value(updatesPerTimeStep) && in.Value(collisionPairCount);
  return ok ? 1 : in.Fail(kRecord);
}

/*
 * Collects scene-wide settings from the host and moves them to and from a stream. The constructor
 * samples the host once; Write then sends the stored fields in binary or labelled text, and Read
 * restores them from binary alone. Field order is the binary format, so Write, Read and the byte
 * count in Size have to change together.
 */
#include "records/scene.h"

#include "format/io.h"
#include "format/messages.h"
#include "records/common.h"

namespace {
constexpr uint32_t kNoAmbient = 0xFFFFFFFF;

// A missing controller counts as not animated, so the colour is then sampled as a static one.
bool Animated(Control* c) { return c && c->IsAnimated(); }
}  // namespace

ZR_Scene::ZR_Scene() { type = ZRID_SCENE; }

ZR_Scene::ZR_Scene(Interface* ip) : ZR_Scene() {
  if (!ip) return;
  const Interval range = ip->GetAnimRange();
  CopyText(fileName, fileNameLength, ip->GetCurFileName());
  ticksPerFrame = GetTicksPerFrame();
  // Integer division truncating toward zero; a host without a frame length gives frame 0.
  if (ticksPerFrame > 0) {
    // Ticks become frame numbers: at 160 ticks per frame, a range of 0 to 16000 is stored as
    // frames 0 to 100.
    firstFrame = range.Start() / ticksPerFrame;
    lastFrame = range.End() / ticksPerFrame;
  }
  frameSpeed = GetFrameRate();

  // Colours are sampled at time 0, not at the export time.
  if (ip->GetEnvironmentMap()) {
    ShowMessage("Environment Texture maps not supported!\nInformation will not be saved", kInfoTitle);
    background = 0;
  } else if (Animated(ip->GetBackGroundController())) {
    ShowMessage("Animated Background Color not supported!", kInfoTitle);
    background = 0;
  } else {
    Interval valid = FOREVER;
    background = PackColor(ip->GetBackGround(0, valid));
  }
  if (Animated(ip->GetAmbientController())) {
    ShowMessage("Animated Ambient Light not supported!", kInfoTitle);
    ambient = kNoAmbient;
  } else {
    Interval valid = FOREVER;
    ambient = PackColor(ip->GetAmbient(0, valid));
  }
}

int ZR_Scene::Size() {
  // Six four-byte fields take 24 of the 28 bytes, and the name's length word takes the other four.
  // A fileNameLength of 10 gives 38.
  size = fileNameLength + 28;
  return size;
}

int ZR_Scene::Write(ZR_Stream* s) {
  if (!s) return 0;
  Size();
  auto fail = [] {
    ShowError("Error Writing ZR_Scene Data");
    return 0;
  };
  if (!ZR_Object::Write(s)) return fail();
  if (s->mode == Binary) {
    const bool ok = WriteString(s, fileName) && WriteInt(s, firstFrame) && WriteInt(s, lastFrame) &&
                    WriteInt(s, frameSpeed) && WriteInt(s, ticksPerFrame) && WriteUInt(s, background) &&
                    WriteUInt(s, ambient);
    return ok ? 1 : fail();
  }
  const bool ok = OpenBlock(s) && TextLine(s, "*SCENE_FILENAME", fileName) &&
                  IntLine(s, "*SCENE_FIRSTFRAME", firstFrame) && IntLine(s, "*SCENE_LASTFRAME", lastFrame) &&
                  IntLine(s, "*SCENE_FRAMESPEED", frameSpeed) && IntLine(s, "*SCENE_TICKSPERFRAME", ticksPerFrame) &&
                  HexLine(s, "*SCENE_BACKGROUND_STATIC", background) && HexLine(s, "*SCENE_AMBIENT_STATIC", ambient) &&
                  CloseBlock(s);
  return ok ? 1 : fail();
}

int ZR_Scene::Read(ZR_Stream* s) {
  if (!s || s->mode == Text) return 0;
  if (s->mode != Binary) return 1;
  ZR_FieldReader in(s);
  // Version 1 has no size word. Reading one there would take the name's length as the size and
  // shift every later field.
  const bool ok = in.Value(version) && (version < 2 || in.Value(size)) &&
                  in.String(fileNameLength, fileName, "file name") && in.Value(firstFrame) && in.Value(lastFrame) &&
                  in.Value(frameSpeed) && in.Value(ticksPerFrame) && in.Value(background) && in.Value(ambient);
  if (!ok) {
    DebugOutput("Error Reading ZR_Scene Data\n");
    return 0;
  }
  return 1;
}

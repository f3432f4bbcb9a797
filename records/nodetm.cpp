/*
 * Captures a node's name and 4x3 transform at one time and moves them to and from a stream. The
 * constructor takes the matrix from the host and puts it in export form, so writing only copies
 * stored values. Binary output is the name followed by the matrix, which reading takes back in the
 * same order; the text form is only written.
 */
#include "records/nodetm.h"

#include <cstring>

#include "format/messages.h"
#include "format/settings.h"
#include "records/common.h"

namespace {
constexpr int32_t kNodeTMVersion = 2;
constexpr const char* kWriteError = "Error Writing ZR_NodeTM Data";
}  // namespace

ZR_NodeTM::ZR_NodeTM() {
  type = ZRID_NODE_TM;
  version = kNodeTMVersion;
}

ZR_NodeTM::ZR_NodeTM(INode* node, TimeValue t, bool parentRelative) : ZR_NodeTM() {
  if (!node) return;
  SetName(node->GetName());
  Matrix3 m = node->GetNodeTM(t);
  // Points are row vectors, so world = local * parent and the inverse goes on the right.
  if (parentRelative) {
    // A top-level node's parent is the scene root; only the root itself has none.
    if (INode* parent = node->GetParentNode()) m = m * Inverse(parent->GetNodeTM(t));
  }
  // Comes after the parent is divided out, so the scale dropped is that of the matrix being
  // stored.
  if (exportSettings.removeScaling) m.NoScale();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) tm[r][c] = m[r][c];
  // Only the translation row is a length; the axis rows take no unit scale.
  for (int c = 0; c < 3; ++c) tm[3][c] = ScaleLength(m[3][c]);
}

// Copies member by member, so a field added to the record must be added here too.
ZR_NodeTM& ZR_NodeTM::operator=(const ZR_NodeTM& other) {
  if (this == &other) return *this;
  name = other.name;
  nameLength = other.nameLength;
  type = other.type;
  version = other.version;
  size = other.size;
  std::memcpy(tm, other.tm, sizeof tm);
  return *this;
}

int ZR_NodeTM::Size() {
  // The matrix is 4 * 3 * 4 = 48 bytes, so a stored name length of 6 gives 58.
  size = StoredLength(name) + int32_t(sizeof tm) + 4;
  return size;
}

int ZR_NodeTM::Write(ZR_Stream* stream) {
  if (!ZR_WriteHeader(*this, stream, kWriteError)) return 0;
  auto fail = [] {
    ShowError(kWriteError);
    return 0;
  };
  if (stream->mode == Binary) return WriteString(stream, name) && stream->WriteRaw(tm, sizeof(float), 12) ? 1 : fail();
  if (!OpenBlock(stream) || !TextLine(stream, "*NODE_NAME", name)) return fail();
  static constexpr const char* kRows[4] = {"*TM_ROW0", "*TM_ROW1", "*TM_ROW2", "*TM_ROW3"};
  for (int r = 0; r < 4; ++r) {
    if (!stream->Printf("%s%s %f\t%f\t%f\n", stream->Indent(), kRows[r], tm[r][0], tm[r][1], tm[r][2])) return fail();
  }
  return CloseBlock(stream) ? 1 : fail();
}

int ZR_NodeTM::Read(ZR_Stream* stream) {
  if (!stream) return 0;
  if (stream->mode != Binary) return 0;
  ReadScope scope(stream, "*NODE_TM");  // failures inside name the transform within its object
  ZR_FieldReader in(stream);
  constexpr const char* kRecord = "ZR_NodeTM";
  int32_t readType = 0;
  if (!in.Value(readType)) return in.Fail(kRecord);
  if (readType != ZRID_NODE_TM) return in.Fail(kRecord, "not a node transform record");

  if (!in.Version(version, kNodeTMVersion)) return in.Fail(kRecord, "unknown record version");
  type = readType;
  // Version 1 headers have no size word, so the payload follows the version directly.
  if (version > 1 && !in.Value(size)) return in.Fail(kRecord);
  // Taken after the header, so the size check covers just the name and matrix.
  const int64_t payload = stream->Offset();
  if (!in.String(nameLength, name, "name")) return in.Fail(kRecord, "bad node name");
  if (!in.Value(tm)) return in.Fail(kRecord);
  if (!CheckPayloadSize(stream, payload, size, kRecord)) return in.Fail(kRecord, "wrong size word");
  return 1;
}

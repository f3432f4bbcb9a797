/*
 * Fixes the course of writing and reading for records that join two bodies. Write puts out the
 * header, the base part and then the record's own fields; Read follows the same order and then
 * checks the size word. A derived class may extend the base part by calling this one first, and it
 * supplies its own fields. Two message sets tell which part failed. The free functions at the end
 * format text lines and scale lengths.
 */
#include "havok/joint.h"

#include "format/io.h"
#include "format/messages.h"
#include "format/settings.h"
#include "records/direct3d.h"

namespace {

constexpr int32_t kJointVersion = 2;

void Show(const char* action, const ZR_RecordMessages& m, const char* title) {
  const std::string text = std::string("Error ") + action + " " + m.name + " Data";
  ShowMessage(text.c_str(), title);
}

}  // namespace

ZR_HavokJoint::ZR_HavokJoint(int32_t recordType, const ZR_RecordMessages& base, const ZR_RecordMessages& record)
    : baseMessages(base), recordMessages(record) {
  type = recordType;
  version = kJointVersion;
}

ZR_HavokJoint::ZR_HavokJoint(int32_t recordType, const ZR_RecordMessages& base, const ZR_RecordMessages& record,
                             INode* helperNode, TimeValue t)
    : ZR_HavokJoint(recordType, base, record) {
  if (!helperNode) return;
  nodeTM = ZR_NodeTM(helperNode, t, true);
  SetName(helperNode->GetName());
}

void ZR_HavokJoint::SetBodies(INode* body1, INode* body2) {
  CopyText(body1Name, body1NameLength, body1 ? body1->GetName() : nullptr);
  CopyText(body2Name, body2NameLength, body2 ? body2->GetName() : nullptr);
}

void ZR_HavokJoint::ConvertToD3D() { ConvertTransformToDirect3D(nodeTM); }

int ZR_HavokJoint::BaseWriteFailed() const {
  Show("Writing", baseMessages, baseMessages.writeTitle);
  return 0;
}

int ZR_HavokJoint::RecordWriteFailed() const {
  Show("Writing", recordMessages, recordMessages.writeTitle);
  return 0;
}

int ZR_HavokJoint::Write(ZR_Stream* stream) {
  if (!stream) return 0;
  // Called for its effect, as the result is dropped: the size word has to be settled before the
  // header goes out, because Read checks it.
  Size();
  // The text header and brace are written here, the binary header by WriteBase. Moving one without
  // the other would write a header twice or not at all.
  if (stream->mode == Text) {
    if (!ZR_Object::Write(stream) || !OpenBlock(stream)) return RecordWriteFailed();
  } else if (stream->mode != Binary) {
    return RecordWriteFailed();
  }
  // A failure in the base part shows two messages, its own and then the record's.
  if (!WriteBase(stream) || !WriteFields(stream)) return RecordWriteFailed();
  if (stream->mode == Text && !CloseBlock(stream)) return RecordWriteFailed();
  return 1;
}

int ZR_HavokJoint::WriteBase(ZR_Stream* stream) {
  if (stream->mode == Binary) {
    // The base part writes the record header itself in the binary form.
    if (!ZR_Object::Write(stream) || !WriteString(stream, name)) return BaseWriteFailed();
    if (!nodeTM.Write(stream)) return BaseWriteFailed();
    if (!WriteString(stream, body1Name) || !WriteString(stream, body2Name)) return BaseWriteFailed();
    return 1;
  }
  if (!TextLine(stream, "*NODE_NAME", name) || !nodeTM.Write(stream)) return BaseWriteFailed();
  if (!TextLine(stream, "*BODY1", body1Name) || !TextLine(stream, "*BODY2", body2Name)) return BaseWriteFailed();
  return 1;
}

// The caller has already read the type word, so the stream must stand at the version.
int ZR_HavokJoint::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  ReadScope scope(stream, ZR_TypeName(type));
  ZR_FieldReader in(stream);
  if (!in.Version(version, kJointVersion))
    return in.Fail(baseMessages.name, "unknown record version", baseMessages.readTitle);
  if (version >= 2 && !in.Value(size)) return in.Fail(baseMessages.name, nullptr, baseMessages.readTitle);
  // Taken after the version and size words, so the size check covers the base part and the fields
  // alone.
  const int64_t payload = stream->Offset();
  if (!ReadBase(in, stream)) return 0;
  if (!ReadFields(in)) return in.Fail(recordMessages.name, nullptr, recordMessages.readTitle);
  if (!CheckPayloadSize(stream, payload, size, recordMessages.name))
    return in.Fail(recordMessages.name, "wrong size word", recordMessages.readTitle);
  return 1;
}

int ZR_HavokJoint::ReadBase(ZR_FieldReader& in, ZR_Stream* stream) {
  const char* part = baseMessages.name;
  const char* title = baseMessages.readTitle;
  if (!in.String(nameLength, name, "node name")) return in.Fail(part, "bad node name", title);
  if (!nodeTM.Read(stream)) return 0;  // it shows its own message
  if (!in.String(body1NameLength, body1Name, "body 1 name")) return in.Fail(part, "bad body 1 name", title);
  if (!in.String(body2NameLength, body2Name, "body 2 name")) return in.Fail(part, "bad body 2 name", title);
  return 1;
}

// Takes one to three values, parted by tabs; any other count writes nothing and returns 0.
int NumbersLine(ZR_Stream* s, const char* key, const float* v, int count) {
  switch (count) {
    case 1:
      return s->Printf("%s%s %f\n", s->Indent(), key, double(v[0]));
    case 2:
      return s->Printf("%s%s %f\t%f\n", s->Indent(), key, double(v[0]), double(v[1]));
    case 3:
      return s->Printf("%s%s %f\t%f\t%f\n", s->Indent(), key, double(v[0]), double(v[1]), double(v[2]));
    default:
      return 0;
  }
}

// Takes three or four values; any other count writes nothing and returns 0. The bracket string
// ends in a blank and the format adds another, so a line starts with the bracket and two blanks.
int BracketedLine(ZR_Stream* s, const float* v, int count) {
  switch (count) {
    case 3:
      return s->Printf("%s%s %f\t%f\t%f%s\n", s->Indent(), "( ", double(v[0]), double(v[1]), double(v[2]), " )");
    case 4:
      return s->Printf("%s%s %f\t%f\t%f\t%f%s\n", s->Indent(), "( ", double(v[0]), double(v[1]), double(v[2]),
                       double(v[3]), " )");
    default:
      return 0;
  }
}

int NumberLine(ZR_Stream* s, const char* key, int value) { return s->Printf("%s%s %d\n", s->Indent(), key, value); }

// Works in place, so a second call on the same array scales it twice. Angles and axis directions
// are not lengths and must stay out of it.
void ScaleLengths(float* values, int count) {
  for (int i = 0; i < count; ++i) values[i] = ScaleLength(values[i]);
}

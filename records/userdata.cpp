/*
 * Stores a helper node's name, parent-relative transform and user-property text, with the
 * transform as a complete record nested inside. The derived classes supply a record type and a
 * message name, and the base does the rest. Read relies on the type set at construction, because
 * the type word is consumed before it is called.
 */
#include "records/userdata.h"

#include "format/io.h"
#include "format/messages.h"
#include "records/common.h"

namespace {
constexpr int32_t kUserDataVersion = 2;
}  // namespace

// Keeps the pointer, not a copy, so recordName must outlive the object; the derived classes pass
// string literals.
ZR_UserDataNode::ZR_UserDataNode(int32_t recordType, const char* recordName) : recordName(recordName) {
  type = recordType;
  version = kUserDataVersion;
}

ZR_UserDataNode::ZR_UserDataNode(int32_t recordType, const char* recordName, INode* node, TimeValue t)
    : ZR_UserDataNode(recordType, recordName) {
  if (!node) return;
  nodeTM = ZR_NodeTM(node, t, true);
  SetName(node->GetName());
  TSTR text;
  node->GetUserPropBuffer(text);
  // Empty properties leave userData absent, which makes the text form omit the USER DATA line.
  if (!text.empty()) CopyText(userData, userDataLength, text);
}

int ZR_UserDataNode::Size() {
  // The 4s are the two length words, and 12 is the nested transform's type, version and size. With
  // stored lengths 5 for the name and 0 for the properties: 4 + 5 + 12 + 57 + 4 + 0 = 82.
  size = 4 + StoredLength(name) + 12 + nodeTM.Size() + 4 + StoredLength(userData);
  return size;
}

int ZR_UserDataNode::Write(ZR_Stream* stream) {
  if (!stream) return 0;
  // Also refreshes the nested transform's size, through nodeTM.Size().
  Size();
  auto fail = [this] {
    ShowError(("Error Writing " + std::string(recordName) + " Data").c_str());
    return 0;
  };
  if (!ZR_Object::Write(stream)) return fail();

  if (stream->mode == Binary) {
    if (!WriteString(stream, name)) return fail();
    nodeTM.Write(stream);
    if (!WriteString(stream, userData)) return fail();
    return 1;
  }

  if (!OpenBlock(stream) || !TextLine(stream, "*NODE_NAME", name)) return fail();
  nodeTM.Write(stream);
  // The text goes out as it stands: its own line breaks continue the value over several lines.
  if (userData && !TextLine(stream, "USER DATA", userData)) return fail();
  if (!CloseBlock(stream)) return fail();
  return 1;
}

int ZR_UserDataNode::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  ReadScope scope(stream, ZR_TypeName(type));
  ZR_FieldReader in(stream);
  if (!in.Version(version, kUserDataVersion)) return in.Fail(recordName, "unknown record version");
  if (version >= 2 && !in.Value(size)) return in.Fail(recordName);
  if (!in.String(nameLength, name, "node name")) return in.Fail(recordName, "bad node name");
  // The transform reads its own type word, unlike this record, so nothing may be consumed between
  // the name and this call.
  if (!nodeTM.Read(stream)) return in.Fail(recordName, "bad node transform");
  if (!in.String(userDataLength, userData, "user data")) return in.Fail(recordName, "bad user data");
  return 1;
}

ZR_AttachmentPt::ZR_AttachmentPt() : ZR_UserDataNode(ZRID_ATTACHMENTPT, "ZR_AttachmentPt") {}
// The evaluated object is not used; all data comes from the node. The same holds for ZR_DataTag.
ZR_AttachmentPt::ZR_AttachmentPt(INode* node, Object*, TimeValue t)
    : ZR_UserDataNode(ZRID_ATTACHMENTPT, "ZR_AttachmentPt", node, t) {}

ZR_DataTag::ZR_DataTag() : ZR_UserDataNode(ZRID_DATA_TAG, "ZR_DataTag") {}
ZR_DataTag::ZR_DataTag(INode* node, Object*, TimeValue t) : ZR_UserDataNode(ZRID_DATA_TAG, "ZR_DataTag", node, t) {}

// Helper nodes with a transform and the node's user-property text: attachment points (type 21)
// and data tags (type 52). One implementation serves both; they differ in their record type and
// the name their messages give.
#pragma once

#include <optional>
#include <string>

#include "format/object.h"
#include "records/nodetm.h"

class ZR_UserDataNode : public ZR_Object {
 public:
  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  int Size() override;

  ZR_NodeTM nodeTM;
  int32_t userDataLength = 0;  // text length + 1; 0 without properties
  std::optional<std::string> userData;

 protected:
  // recordName names the record in messages ("ZR_AttachmentPt").
  ZR_UserDataNode(int32_t type, const char* recordName);
  ZR_UserDataNode(int32_t type, const char* recordName, INode* node, TimeValue t);

 private:
  const char* recordName;
};

class ZR_AttachmentPt : public ZR_UserDataNode {
 public:
  ZR_AttachmentPt();  // for Read
  ZR_AttachmentPt(INode* node, Object* evaluated, TimeValue t);
};

class ZR_DataTag : public ZR_UserDataNode {
 public:
  ZR_DataTag();  // for Read
  ZR_DataTag(INode* node, Object* evaluated, TimeValue t);
};

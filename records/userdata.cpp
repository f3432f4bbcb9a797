// Placeholder: the attachment point and data tag records land with their issue.
#include "records/userdata.h"
ZR_UserDataNode::ZR_UserDataNode(int32_t t, const char* w, const char* r) : writeError(w), readError(r) { type = t; }
ZR_UserDataNode::ZR_UserDataNode(int32_t t, const char* w, const char* r, INode*, TimeValue) : ZR_UserDataNode(t, w, r) {}
int ZR_UserDataNode::Write(ZR_Stream*) { return 0; }
int ZR_UserDataNode::Read(ZR_Stream*) { return 0; }
int ZR_UserDataNode::Size() { return 0; }
ZR_AttachmentPt::ZR_AttachmentPt() : ZR_UserDataNode(ZRID_ATTACHMENTPT, "Error Writing ZR_AttachmentPt Data", "Error Reading ZR_AttachmentPt Data") {}
ZR_AttachmentPt::ZR_AttachmentPt(INode* n, Object*, TimeValue t) : ZR_UserDataNode(ZRID_ATTACHMENTPT, "Error Writing ZR_AttachmentPt Data", "Error Reading ZR_AttachmentPt Data", n, t) {}
ZR_DataTag::ZR_DataTag() : ZR_UserDataNode(ZRID_DATA_TAG, "Error Writing ZR_DataTag Data", "Error Reading ZR_DataTag Data") {}
ZR_DataTag::ZR_DataTag(INode* n, Object*, TimeValue t) : ZR_UserDataNode(ZRID_DATA_TAG, "Error Writing ZR_DataTag Data", "Error Reading ZR_DataTag Data", n, t) {}

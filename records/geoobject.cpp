#include "records/geoobject.h"

#include <algorithm>
#include <climits>

#include "format/io.h"
#include "format/messages.h"
#include "records/common.h"

namespace {
constexpr int32_t kGeoObjectVersion = 4;
constexpr const char* kWriteError = "Error Writing ZR_GeoObject Data";
}  // namespace

ZR_GeoObject::ZR_GeoObject() {
  type = ZRID_GEOMOBJECT;
  version = kGeoObjectVersion;
}

ZR_GeoObject::ZR_GeoObject(INode* node, Object* evaluated, ZR_MaterialList* materials, TimeValue t)
    : mesh(node, materials, t), nodeTM(node, t, true) {
  type = ZRID_GEOMOBJECT;
  version = kGeoObjectVersion;
  if (!node || !evaluated) return;
  SetName(node->GetName());
  INode* parent = node->GetParentNode();
  if (parent && !parent->IsRootNode()) CopyText(parentName, parentNameLength, parent->GetName());
  shadeVertexColors = node->GetShadeCVerts() ? 1 : 0;
}

namespace {
int64_t Payload(ZR_GeoObject& g) {
  return int64_t(StoredLength(g.name)) + StoredLength(g.parentName) + 33 + g.nodeTM.Size() + g.mesh.PayloadBytes();
}
}  // namespace

int ZR_GeoObject::Size() {
  mesh.Size();
  size = int32_t(std::min<int64_t>(Payload(*this), INT32_MAX));
  return size;
}

int ZR_GeoObject::Write(ZR_Stream* stream) {
  // A binary payload of 2 GiB or more cannot be given in its header.
  if (stream && stream->mode == Binary && Payload(*this) > INT32_MAX) {
    ShowError(kWriteError);
    return 0;
  }
  if (!ZR_WriteHeader(*this, stream, kWriteError)) return 0;
  auto fail = [] {
    ShowError(kWriteError);
    return 0;
  };
  const bool text = stream->mode == Text;
  if (text ? !OpenBlock(stream) || !TextLine(stream, "*NODE_NAME", name) ||
                 (parentName && !TextLine(stream, "*NODE_PARENT", parentName)) ||
                 !stream->Printf("%s%s\t%d\n", stream->Indent(), "*NODE_SHADEVERTS", shadeVertexColors ? 1 : 0)
           : !WriteString(stream, name) || !WriteString(stream, parentName) || !WriteByte(stream, shadeVertexColors))
    return fail();
  // The children report their own failures; the record goes on with its own lines and answers
  // for all of them. The transform is written first, then the mesh.
  const int transformWritten = nodeTM.Write(stream);
  const int children = mesh.Write(stream) & transformWritten;
  if (text && !CloseBlock(stream)) return fail();
  return children;
}

int ZR_GeoObject::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  constexpr const char* kRecord = "ZR_GeoObject";
  ZR_FieldReader in(stream);
  if (!in.Version(version, kGeoObjectVersion)) return in.Fail(kRecord, "unknown record version");
  if (version > 1 && !in.Value(size)) return in.Fail(kRecord);
  if (!in.String(nameLength, name, "node name")) return in.Fail(kRecord, "bad node name");
  if (version > 2 && !in.String(parentNameLength, parentName, "parent name"))
    return in.Fail(kRecord, "bad parent name");
  if (version > 3 && !in.Value(shadeVertexColors)) return in.Fail(kRecord);
  // The children show their own messages; a failed child leaves the stream out of step, so the
  // record fails with it.
  if (!nodeTM.Read(stream)) return 0;
  return mesh.Read(stream);
}

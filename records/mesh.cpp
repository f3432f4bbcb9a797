// Placeholder: the mesh record lands with its issue.
#include "records/mesh.h"
ZR_Mesh::ZR_Mesh() { type = ZRID_MESH; version = 4; }
ZR_Mesh::ZR_Mesh(INode*, ZR_MaterialList*, TimeValue) : ZR_Mesh() {}
int ZR_Mesh::Write(ZR_Stream*) { return 0; }
int ZR_Mesh::Read(ZR_Stream*) { return 0; }
int ZR_Mesh::Size() { return 0; }

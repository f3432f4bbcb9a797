// The triangle mesh of a geometry node (type 16).
#pragma once

#include <cstdint>
#include <vector>

#include "format/object.h"
#include "sdk/inode.h"
#include "sdk/mesh.h"

class ZR_MaterialList;

// The normal of vertex v on face f of a mesh whose normals are built: a specified normal, else by
// f's smoothing group the face normal (no group, or a vertex without normals), the vertex's one
// normal, or the last of its normals that shares a group with f (the face normal when none does).
Point3 ZR_VertexNormal(Mesh& mesh, int v, int f);

// One extra mapping channel (2 to 98); 28 bytes in the file.
struct ZR_MapChannel {
  int32_t kind = 1;
  int32_t channel = 0;
  int32_t vertexCount = 0;
  int32_t firstVertex = 0;
  int32_t faceCount = 0;
  int32_t firstFace = 0;
  int32_t link = 0;  // no meaning in a file
};
static_assert(sizeof(ZR_MapChannel) == 28);

class ZR_Mesh : public ZR_Object {
 public:
  ZR_Mesh();  // empty mesh
  ZR_Mesh(INode* node, ZR_MaterialList* materials, TimeValue t);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // reads its own header too
  int Size() override;

  // The binary payload's size, which may be more than the int32 size field holds.
  int64_t PayloadBytes() const;
  // The arrays hold what the counts say, and every channel lies inside the shared arrays.
  bool Consistent() const;

  int32_t timeValue = 0;
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
  int32_t texVertexCount = 0;
  int32_t colorVertexCount = 0;
  int32_t materialRef = -1;
  std::vector<float> vertices;  // 3 per vertex
  std::vector<int32_t> faces;   // a, b, c, material ID per face
  // The texture arrays and the colour arrays are present when their vertex count is not 0; the
  // normals when there are faces.
  std::vector<float> texVertices;  // 3 per texture vertex
  std::vector<int32_t> texFaces;   // 3 per face
  std::vector<ZR_MapChannel> channels;
  int32_t channelVertexTotal = 0;
  std::vector<float> channelVertices;  // 3 per vertex
  int32_t channelFaceTotal = 0;
  std::vector<int32_t> channelFaces;  // 3 per face
  std::vector<float> colorVertices;   // 3 per colour
  std::vector<int32_t> colorFaces;    // 3 per face
  std::vector<float> normals;         // 12 per face: face normal, corner a, b, c
  int32_t backfaceCull = 0;

 private:
  int WriteText(ZR_Stream* stream);  // the payload's lines (mesh_text.cpp)
};

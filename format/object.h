// The record base class, the record type table and the owning record list.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "format/stream.h"

enum ZR_ObjectType : int32_t {
  ZRID_NULL = 0,
  ZRID_SCENE,
  ZRID_GEOMOBJECT,
  ZRID_SHAPE,
  ZRID_CAMERA,
  ZRID_LIGHT,
  ZRID_HELPER,
  ZRID_MATERIAL_LIST,
  ZRID_MATERIAL,
  ZRID_CONSTANT,
  ZRID_PHONG,
  ZRID_METAL,
  ZRID_BLINN,
  ZRID_OTHER,
  ZRID_TEXTURE_LIST,
  ZRID_TEXTURE,
  ZRID_MESH,
  ZRID_NODE_TM,
  ZRID_OBJECT_LIST,
  ZRID_MODEL_LIST,
  ZRID_MESH_LIST,
  ZRID_ATTACHMENTPT,
  ZRID_ATTACHMENTPTLIST,
  ZRID_COLLISION_OBJECT,
  ZRID_COLLISION_MESH,
  ZRID_COLLISION_BOX,
  ZRID_COLLISION_SPHERE,
  ZRID_COLLISION_CYLINDER,
  ZRID_COLLISION_PLANE,
  ZRID_COLLISION_OBJECT_LIST,
  ZRID_HAVOK_SIMOBJECT,
  ZRID_HAVOK_RBCOLLECTION,
  ZRID_HAVOK_RIGIDBODY,
  ZRID_HAVOK_RIGIDBODY_LIST,
  ZRID_HAVOK_FCCOLLECTION,
  ZRID_HAVOK_FASTCLOTH,
  ZRID_HAVOK_FSCOLLECTION,
  ZRID_HAVOK_FASTSOFT,
  ZRID_HAVOK_FRCOLLECTION,
  ZRID_HAVOK_FASTROPE,
  ZRID_HAVOK_DASHPOT,
  ZRID_GENERIC_GROUPING,
  ZRID_HAVOK_CONSTRAINTSOLVER,
  ZRID_HAVOK_CONSTRAINT,
  ZRID_HAVOK_CONSTRAINT_LIST,
  ZRID_HAVOK_LIMITEDPTTOPT,
  ZRID_HAVOK_WHEEL_CONSTRAINT,
  ZRID_HAVOK_HINGE_CONSTRAINT,
  ZRID_HAVOK_LINEAR_DASHPOT,
  ZRID_HAVOK_ANGULAR_DASHPOT,
  ZRID_HAVOK_COLLISION_PAIR,
  ZRID_HAVOK_DIS_COLLISION_PAIRS,
  ZRID_DATA_TAG,
  ZRID_HAVOK_POINTTOPOINT,
  ZRID_COUNT
};
static_assert(ZRID_COUNT == 54);

// Text name of a record type ("*SCENE"); "*NULL" for a value outside the table.
const char* ZR_TypeName(int type);

class ZR_Object {
 public:
  ZR_Object() = default;
  ZR_Object(const ZR_Object&) = delete;
  ZR_Object& operator=(const ZR_Object&) = delete;
  virtual ~ZR_Object() = default;

  // Record header: binary int32 type, version, size; text the type name line.
  virtual int Write(ZR_Stream* stream);
  virtual int Read(ZR_Stream* stream) { return 1; }
  // Binary payload size; derived classes store it in size.
  virtual int Size() { return 0; }

  // Sets name and nameLength (length + 1; 0 and no name for none).
  void SetName(const char* text);
  void SetName(const std::optional<std::string>& text);
  const char* NameOrNull() const { return name ? name->c_str() : nullptr; }

  int32_t nameLength = 0;
  std::optional<std::string> name;
  int32_t type = ZRID_NULL;
  int32_t version = 2;
  int32_t size = 0;
  ZR_Object* next = nullptr;
  ZR_Object* prev = nullptr;
};

// Intrusive, ordered list that owns its members.
class ZR_ObjectList {
 public:
  explicit ZR_ObjectList(int32_t type = ZRID_OBJECT_LIST) : type(type) {}
  ZR_ObjectList(const ZR_ObjectList&) = delete;
  ZR_ObjectList& operator=(const ZR_ObjectList&) = delete;
  virtual ~ZR_ObjectList() { Clear(); }

  // 4 (the count) plus, per member, 12 (its header) and its Size; at most INT32_MAX, the
  // largest payload a header can give.
  virtual int Size();
  // The same sum, not bounded.
  int64_t PayloadBytes();
  // The object list's framing around its members; writes nothing and returns 0 when empty.
  int Write(ZR_Stream* stream) {
    return WriteMembers(stream, ZRID_OBJECT_LIST, "*OBJECT_COUNT", "Error Writing ZR_ObjectList Data");
  }

  // Tail insertion; the list takes ownership.
  void Append(ZR_Object* record);
  // Constructs a Record from args and appends it. A record that cannot be allocated throws
  // std::bad_alloc to the caller, which fails the export: a file never lacks a record silently.
  template <class Record, class... Args>
  void AppendNew(Args&&... args) {
    Append(new Record(std::forward<Args>(args)...));
  }
  // Destroys every member and empties the list.
  void Clear();
  // Number of members, counted along the links.
  int CountLinks() const;

  int32_t type;
  int32_t version = 1;
  int32_t count = 0;
  ZR_Object* head = nullptr;
  ZR_Object* tail = nullptr;
  ZR_Object* cursor = nullptr;

 protected:
  // Runs before a member is written, with its position (0, 1, 2...).
  using BeforeEach = void (*)(ZR_Object* member, int32_t position);
  // What the binary list header gives as its size: the payload (Size), or 0 (the physics lists,
  // whose members do not give theirs either).
  enum class SizeWord { Payload, Zero };
  // The framing the record lists share. Binary: headerType, version 2, the size word, the member
  // count, then the members. Text: the name of headerType, "{", countKey with the count and the
  // members one level in, then "}". An empty list writes nothing and returns 0; a failure of the
  // list's own fields, or a binary payload too large for its size field, shows errorText and
  // returns 0. The members' results are not looked at.
  int WriteMembers(ZR_Stream* stream, int32_t headerType, const char* countKey, const char* errorText,
                   BeforeEach beforeEach = nullptr, SizeWord sizeWord = SizeWord::Payload);
};

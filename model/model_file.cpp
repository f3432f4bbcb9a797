#include "model/model_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/io.h"
#include "model/model_text.h"
#include "model/record_types.h"
#include "records/common.h"
#include "records/text_in.h"

namespace {

// Payload bytes of the binary header before its size field: magic, letter, version, model type
// and comment length (the comment's bytes come on top).
constexpr int32_t kHeaderFixedBytes = 15;
// Versions the lists are written with (the material list and the object list).
constexpr int32_t kListVersion = 2;
// The smallest record: its type and version.
constexpr int64_t kMinRecordBytes = 8;
// The smallest material: its 12-byte header.
constexpr int64_t kMinMaterialBytes = 12;

std::string TypeLabel(int32_t type) {
  const char* name = ZR_TypeName(type);
  if (type >= 0 && type < ZRID_COUNT) return "type " + std::to_string(type) + " (" + name + ")";
  return "type " + std::to_string(type);
}

// The empty record that reads an object-list member of the given type, or nullptr when this
// reader does not know the type.
ZR_Object* NewRecordOfType(int32_t type) {
  const RecordType* row = FindRecordType(type);
  return row && row->make ? row->make() : nullptr;
}

// Reads one model file from a stream; the first failure stops it and is kept on the stream.
class FileReader {
 public:
  FileReader(ZR_Stream& stream, ZR_ModelFile& model) : s(stream), m(model), in(&stream) {}

  bool Run() { return Header() && (text || Records()); }

  std::string label;  // the part of the file being read when the failure came
  std::string kind;   // the type name of the record being read, if any
  bool refused = false;
  bool text = false;  // the file is in the text form (ZRA): read by ReadModelText

 private:
  bool Fail(int64_t offset, const std::string& detail) { return s.FailRead(offset, detail) != 0; }

  bool Header() {
    label = "file header";
    m.fileSize = s.Remaining();
    if (m.fileSize == 0) return Fail(0, "the file is empty");
    char magic[2] = {};
    if (!s.ReadRaw(magic, 1, 2, "magic")) return false;
    if (magic[0] != 'Z' || magic[1] != 'R') return Fail(0, "not a model file: it does not begin with ZR");
    char letter = 0;
    if (!s.ReadRaw(&letter, 1, 1, "form letter")) return false;
    if (letter == 'A') {
      text = true;
      return true;
    }
    if (letter != 'I') {
      char shown[8];
      std::snprintf(shown, sizeof shown, "0x%02x", unsigned(static_cast<unsigned char>(letter)));
      return Fail(2, std::string("not a model file: the form letter after ZR is ") + shown +
                         " (I for the binary form, A for the text form)");
    }
    if (!in.Value(m.formatVersion, "format version")) return false;
    if (m.formatVersion != kFormatVersion)
      return Fail(3, "format version " + std::to_string(m.formatVersion) +
                         " is not supported (this reader knows version " + std::to_string(kFormatVersion) + ")");
    if (!in.Value(m.modelType, "model type")) return false;
    if (!in.String(m.commentLength, m.comment, "comment")) return false;
    const int64_t at = s.Offset();
    if (!in.Value(m.headerSize, "header size")) return false;
    if (m.headerSize != int64_t(kHeaderFixedBytes) + m.commentLength)
      return Fail(at, "header size " + std::to_string(m.headerSize) + " does not match the " + std::to_string(at) +
                          " header bytes before it");
    return true;
  }

  // The scene record, then the material list and the object list. A scene without objects
  // writes neither list, so a file may end after its scene record; but materials are only
  // written for the objects that use them, so a material list must be followed by the objects.
  bool Records() {
    label = kind = "*SCENE";
    int32_t type = 0;
    int64_t at = s.Offset();
    if (s.Remaining() == 0) return Fail(at, "the file ends after its header: the scene record is missing");
    if (!in.Value(type, "record type")) return false;
    if (type != ZRID_SCENE) return Fail(at, "expected the scene record (type 1), found " + TypeLabel(type));
    if (!Record(m.scene, m.scene.version)) return false;

    label.clear();
    kind.clear();
    at = s.Offset();
    if (s.Remaining() == 0) return true;
    if (!in.Value(type, "record type")) return false;
    if (type == ZRID_MATERIAL_LIST) {
      label = kind = "*MATERIAL_LIST";
      if (!MaterialList()) return false;
      label.clear();
      kind.clear();
      at = s.Offset();
      if (s.Remaining() == 0) return Fail(at, "the file ends after the material list: the object list is missing");
      if (!in.Value(type, "record type")) return false;
      if (type != ZRID_OBJECT_LIST)
        return Fail(at, "expected the object list (type 18) after the material list, found " + TypeLabel(type));
    } else if (type != ZRID_OBJECT_LIST) {
      return Fail(at, "expected the material list (type 7) or the object list (type 18), found " + TypeLabel(type));
    }
    label = "*OBJECT_LIST";
    if (!ObjectList()) return false;
    label.clear();
    if (s.Remaining() != 0) return Fail(s.Offset(), std::to_string(s.Remaining()) + " bytes follow the object list");
    return true;
  }

  // The version and size words that follow a record's type (the size from version 2 on),
  // checked, with the read position left after them.
  bool Framing(int32_t newest, int32_t& version, int32_t& size) {
    const int64_t at = s.Offset();
    size = 0;
    if (!in.Value(version, "record version")) return false;
    if (version < 1 || version > newest)
      return Fail(at,
                  "record version " + std::to_string(version) + " is not known (1 to " + std::to_string(newest) + ")");
    if (version >= 2 && !in.Value(size, "record size")) return false;
    if (size < 0) return Fail(at + 4, "record size " + std::to_string(size) + " is negative");
    if (size > s.Remaining())
      return Fail(at + 4, "record size " + std::to_string(size) + " runs past the end of the file (" +
                              std::to_string(s.Remaining()) + " bytes remain)");
    return true;
  }

  // A list's count, checked against the smallest size of its members before any is made.
  bool Members(int32_t count, int64_t least, const char* what, const char* member) {
    const int64_t at = s.Offset() - 4;
    if (count < 0) return Fail(at, std::string(what) + " " + std::to_string(count) + " is negative");
    if (count > s.Remaining() / least)
      return Fail(at, std::string(what) + " " + std::to_string(count) + " needs at least " +
                          std::to_string(count * least) + " bytes (" + std::to_string(least) + " per " + member +
                          "), " + std::to_string(s.Remaining()) + " remain");
    return true;
  }

  // A non-zero size word must be exactly what the payload used.
  bool CheckSize(int64_t payload, int32_t size) { return CheckPayloadSize(&s, payload, size, nullptr) != 0; }

  // A record whose type has been read: its framing is checked, then the record reads itself.
  // sizeWord, when given, receives the record's size word.
  bool Record(ZR_Object& record, int32_t newest, int32_t* sizeWord = nullptr) {
    const int64_t at = s.Offset();
    int32_t version = 0, size = 0;
    if (!Framing(newest, version, size)) return false;
    if (sizeWord) *sizeWord = size;
    const int64_t payload = s.Offset();
    if (!s.Seek(at)) return Fail(at, "the file could not be read");
    const int ok = record.Read(&s);
    if (s.ReadFailed()) return false;
    if (!ok) {
      refused = true;
      return Fail(at - 4, "the record could not be read");
    }
    return CheckSize(payload, size);
  }

  bool MaterialList() {
    const int64_t at = s.Offset();
    int32_t version = 0, size = 0, count = 0;
    if (!Framing(kListVersion, version, size)) return false;
    const int64_t payload = s.Offset();
    if (!in.Value(count, "material count")) return false;
    if (!Members(count, kMinMaterialBytes, "material count", "material")) return false;
    if (!s.Seek(at)) return Fail(at, "the file could not be read");
    const int ok = m.materials.Read(&s);
    if (s.ReadFailed()) return false;
    if (!ok || m.materials.count != count) {
      refused = true;
      return Fail(at - 4, std::to_string(count) + " materials in the list, " + std::to_string(m.materials.count) +
                              " could be read");
    }
    return CheckSize(payload, size);
  }

  bool ObjectList() {
    int32_t version = 0, size = 0, count = 0;
    if (!Framing(kListVersion, version, size)) return false;
    const int64_t payload = s.Offset();
    if (!in.Value(count, "object count")) return false;
    if (!Members(count, kMinRecordBytes, "object count", "record")) return false;
    // The list's size word is 4 plus 12 and the size word of each member. The physics records
    // give 0 as theirs, so a list that holds them holds more bytes than it declares.
    int64_t declared = 4;
    for (int32_t i = 0; i < count; ++i) {
      const std::string index = "(object " + std::to_string(i) + ")";
      label = "*OBJECT_LIST " + index;
      const int64_t at = s.Offset();
      int32_t type = 0;
      if (!in.Value(type, "record type")) return false;
      ZR_Object* record = NewRecordOfType(type);
      if (!record) {
        if (type > 0 && type < ZRID_COUNT)
          return Fail(at, "records of " + TypeLabel(type) + " cannot be read back by this reader");
        return Fail(at, "unknown record " + TypeLabel(type));
      }
      kind = ZR_TypeName(type);
      label = kind + " " + index;
      int32_t memberSize = 0;
      const bool ok = Record(*record, record->version, &memberSize);
      declared += 12 + int64_t(memberSize);
      if (record->name) label = kind + " \"" + ShownText(*record->name) + "\" " + index;
      if (!ok) {
        delete record;
        return false;
      }
      m.objects.Append(record);
      kind.clear();
    }
    label = "*OBJECT_LIST";
    if (declared == s.Offset() - payload) return CheckSize(payload, size);
    if (size == 0 || size == declared) return true;
    return Fail(payload, "the size word says " + std::to_string(size) + " payload bytes, its records declare " +
                             std::to_string(declared) + " (4 + 12 and the size word of each)");
  }

  ZR_Stream& s;
  ZR_ModelFile& m;
  ZR_FieldReader in;
};

}  // namespace

bool ZR_ModelFile::Read(const std::string& path) {
  ZR_Stream stream;
  if (!stream.OpenRead(path.c_str())) {
    error = path + ": cannot be opened for reading: " + std::strerror(errno);
    refusedByRecord = false;
    return false;
  }
  return Read(stream, path);
}

bool ZR_ModelFile::ReadBytes(std::string data, const std::string& name) {
  ZR_Stream stream;
  stream.OpenReadMemory(std::move(data), name.c_str());
  return Read(stream, name);
}

bool ZR_ModelFile::Read(ZR_Stream& stream, const std::string& name) {
  error.clear();
  refusedByRecord = false;
  // A model read again holds the new file only.
  formatVersion = modelType = commentLength = headerSize = 0;
  comment.reset();
  fileSize = 0;
  textForm = false;
  materials.Clear();
  objects.Clear();
  FileReader reader(stream, *this);
  if (reader.Run() && !reader.text) return true;
  if (reader.text) {
    textForm = true;
    // The text form is read whole from memory.
    std::string data;
    const int64_t size = fileSize;
    try {
      data.resize(size_t(size));
    } catch (const std::exception&) {
      error = name + ": the file is too large to be read (" + std::to_string(size) + " bytes)";
      return false;
    }
    if (!stream.Seek(0) || !stream.ReadRaw(data.data(), 1, data.size(), "text")) {
      error = name + ": the file could not be read";
      return false;
    }
    std::string detail;
    if (ReadModelText(data.data(), data.size(), *this, detail)) return true;
    error = name + ": " + detail;
    return false;
  }
  refusedByRecord = reader.refused;
  error = name + ": ";
  if (const auto& failure = stream.ReadError()) {
    error += "offset " + std::to_string(failure->offset) + ": ";
    std::string context = failure->context;
    // A record may name itself in a scope; the label names it already.
    const std::string& kind = reader.kind;
    if (!kind.empty() && context.rfind(kind, 0) == 0 &&
        (context.size() == kind.size() || context.compare(kind.size(), 2, ": ") == 0))
      context.erase(0, std::min(context.size(), kind.size() + 2));
    if (!reader.label.empty()) error += reader.label + ": ";
    if (!context.empty()) error += context + ": ";
    error += failure->detail;
  } else {
    error += "the file could not be read";
  }
  return false;
}

bool ZR_ModelFile::WriteText(ZR_Stream& stream) {
  if (stream.mode != Text) return false;
  const char* text = commentLength > 0 && comment ? comment->c_str() : nullptr;
  if (!stream.WriteHeader(text, modelType)) return false;
  const int sceneWritten = scene.Write(&stream);
  materials.Write(&stream);  // nothing for an empty list
  objects.Write(&stream);    // likewise
  return sceneWritten != 0;
}

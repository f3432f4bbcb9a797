// A whole model file read back from its binary form: the file header, the scene record, the
// material list and the object list, each object chosen by its record type. Reading is safe
// against any bytes: every length and count is checked against what remains, the end of the
// file is an error, and the first failure is reported with its byte offset and what was read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "format/object.h"
#include "format/stream.h"
#include "records/material.h"
#include "records/scene.h"

class ZR_ModelFile {
 public:
  ZR_ModelFile() = default;
  ZR_ModelFile(const ZR_ModelFile&) = delete;
  ZR_ModelFile& operator=(const ZR_ModelFile&) = delete;

  // Reads the model file at path, in either form (a text file's failures give its line instead
  // of an offset: "model_txt.zrf: line 12: ..."). On failure returns false and sets error to a message
  // naming the file, the byte offset and what was being read ("model.zrf: offset 1234:
  // *GEOMOBJECT "Box01" (object 3): ..."); what was read before the failure stays.
  bool Read(const std::string& path);
  // Reads the file's bytes (either form) from data; name is used in messages.
  bool ReadBytes(std::string data, const std::string& name);
  // Reads from a stream opened with OpenRead; name is used in messages. Either form.
  bool Read(ZR_Stream& stream, const std::string& name);

  // Writes the model in text form to a stream opened in text mode: the header, the scene
  // record, the material list and the object list, as an export in text form writes them.
  bool WriteText(ZR_Stream& stream);

  // The header.
  int32_t formatVersion = 0;
  int32_t modelType = 0;
  int32_t commentLength = 0;
  std::optional<std::string> comment;
  int32_t headerSize = 0;
  int64_t fileSize = 0;
  bool textForm = false;  // the file was in the text form

  ZR_Scene scene;
  ZR_MaterialList materials;
  ZR_ObjectList objects{ZRID_OBJECT_LIST};

  // Why the latest Read failed (empty after a success).
  std::string error;
  // The failure is a record refusing its data (a wrong type or version inside it, say) rather
  // than a read the stream could not do; the record's own report tells more.
  bool refusedByRecord = false;
};

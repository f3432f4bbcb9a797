// The text form's reader on any bytes: it must neither crash, hang nor allocate without bound; a
// text it accepts must write back to the same bytes, and read as a whole file too.
#include <cstdint>
#include <cstdio>
#include <string>

#include "format/stream.h"
#include "fuzz/fuzz_support.h"
#include "model/model_file.h"
#include "model/model_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Silence();
  const char* text = reinterpret_cast<const char*>(data);
  ZR_ModelFile model;
  std::string error;
  if (!ReadModelText(text, size, model, error)) {
    if (error.empty()) __builtin_trap();  // a refused text always says why
    return 0;
  }
  // Accepted: the records write the same bytes again.
  std::string written;
  ZR_Stream stream;
  stream.OpenSink(
      [&](const char* bytes, size_t n) {
        written.append(bytes, n);
        return true;
      },
      Text);
  model.WriteText(stream);
  stream.Close();
  if (written != std::string(text, size)) __builtin_trap();
  // And as a whole file, by the reader of both forms.
  ZR_ModelFile again;
  if (!again.ReadBytes(std::string(text, size), "fuzz_txt.zrf")) __builtin_trap();
  return 0;
}

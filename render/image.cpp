/*
 * Fills, encodes and decodes pictures of three bytes a pixel, with stb doing the PNG and bitmap
 * work. Encoding uses stb's callback writer, which hands its output to Append, so the PNG gathers
 * in a byte vector without touching a file. Decoding goes the other way, from bytes in memory to
 * an Image, with a reason in words when it fails.
 */
#include "render/image.h"

#include <climits>

// stb's decoder and PNG writer, compiled here once. The decoder reads the common bitmap kinds
// the host's materials use; the writer's zlib stream depends on nothing but the pixels.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace render {

Image::Image(int width, int height, Rgb fill)
    : width(width), height(height), pixels(size_t(width) * size_t(height) * 3) {
  for (size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = fill.r;
    pixels[i + 1] = fill.g;
    pixels[i + 2] = fill.b;
  }
}

namespace {

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
  // Both settings are stb globals, so they are set on every call before the writer reads them.
  stbi_write_png_compression_level = 8;
  stbi_write_force_png_filter = -1;  // each row's filter chosen by the same integer sums
  std::vector<uint8_t> out;
  // An empty picture gives an empty vector, not a PNG without pixels.
  if (image.width <= 0 || image.height <= 0) return out;
  stbi_write_png_to_func(Append, &out, image.width, image.height, 3, image.pixels.data(), image.width * 3);
  return out;
}

bool DecodeImage(const std::vector<uint8_t>& bytes, Image& image, std::string& why) {
  // stb takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) {
    why = bytes.empty() ? "the file is empty" : "the file is too large";
    return false;
  }
  int width = 0, height = 0, channels = 0;
  // The final 3 asks for RGB whatever the file holds, while channels receives the file's own
  // count. The copy below must therefore count 3 bytes a pixel.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 3);
  if (!data) {
    why = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
    return false;
  }
  image.width = width;
  image.height = height;
  image.pixels.assign(data, data + size_t(width) * size_t(height) * 3);
  stbi_image_free(data);
  return true;
}

}  // namespace render

// An RGB picture of 8 bits a channel, rows top to bottom, and its PNG form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 3 bytes a pixel

  Image() = default;
  Image(int width, int height, Rgb fill);
  Rgb At(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }
  void Set(int x, int y, Rgb c) {
    uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
};

// The picture as a PNG file's bytes: always the same bytes for the same pixels (one fixed
// compression level and filter choice, no time stamp or other chunk).
std::vector<uint8_t> EncodePng(const Image& image);

// A PNG (or BMP, TGA, JPEG, ...) file's bytes decoded to RGB; false with why when they cannot be.
bool DecodeImage(const std::vector<uint8_t>& bytes, Image& image, std::string& why);

}  // namespace render

// The renderer's own 5x7 bitmap font, for the labels of a picture: printable ASCII, every other
// character drawn as "?". Built in, so that a label is the same pixels on every machine.
#pragma once

#include <string>

#include "render/image.h"

namespace render {

constexpr int kGlyphWidth = 5, kGlyphHeight = 7;
constexpr int kDescent = 2;                     // g, p, q and y stand this many rows lower
constexpr int kGlyphAdvance = kGlyphWidth + 1;  // one column between characters

// Width and height in pixels of text drawn at scale (each font pixel a scale x scale square).
int TextWidth(const std::string& text, int scale);
inline int TextHeight(int scale) { return (kGlyphHeight + kDescent) * scale; }

// Draws text with its top-left corner at (x, y), clipped to the image.
void DrawText(Image& image, int x, int y, const std::string& text, Rgb color, int scale);
// The same with a one-pixel dark outline, readable on any background.
void DrawLabel(Image& image, int x, int y, const std::string& text, Rgb color, int scale);

}  // namespace render

// Helpers shared by the records: colour packing and text lines.
#pragma once

#include <cstdint>

#include "sdk/geom.h"

// 0x00BBGGRR; each channel round(c * 255), clamped to 0..255.
uint32_t PackColor(const Color& c);
uint32_t PackColor(const Point3& c);

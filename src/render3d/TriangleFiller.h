#pragma once
// The flat triangle filler of the 3D objects: integers only, 16.16 edges,
// inclusive spans, clipped to the 320x200 frame.
#include <cstdint>
#include "images/Pixel.h"

// Fills the triangle (x0, y0), (x1, y1), (x2, y2), given in either winding,
// with the low 16 bits of `colour` in the 320x200 frame `target`. Only pixels
// inside the frame are written.
void FillTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                  std::int32_t x2, std::int32_t y2, std::int32_t colour, Pixel16* target);

#pragma once
// Draws scroll text into the 512x32 text strip from the font picture.
#include "effects/GlyphTable.h"
#include "images/Pixel.h"

constexpr int TextStripWidth = 512;
constexpr int TextStripHeight = 32;

// Copies the glyph of `code` (low byte, a..z as A..Z) with its top-left
// corner at (x, y) of the strip; strip columns outside 0..511 are skipped,
// rows are not clipped (the caller keeps y in 0..9). Pixels are copied
// as they are, background included. Returns the advance: the glyph width,
// 10 for a space, 0 for a code without a glyph.
int DrawGlyph(int code, int x, int y, const Pixel16* font, Pixel16* strip);

// Draws a zero-terminated string, each character at x plus the advances
// of those before it.
void DrawText(const char* text, int x, int y, const Pixel16* font, Pixel16* strip);

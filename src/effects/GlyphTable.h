#pragma once
// The proportional scroll-text font: every glyph sits side by side in one
// 442x23 picture ("font.raw"). This header holds only constant data and
// constexpr lookups, so tools that draw a stand-in font can use it without
// linking anything.
#include <array>
#include <cstdint>

constexpr int FontPictureWidth = 442;
constexpr int FontPictureHeight = 23;
constexpr int SpaceAdvance = 10;  // a space draws nothing and moves on 10 pixels

// One glyph cell: the character code (ISO 8859-1), the glyph's left column
// in the font picture and its width, which is also its advance.
struct GlyphInfo {
  int Code;
  int X;
  int Width;
};

// In the order the glyphs stand in the font picture; the last one ends
// exactly at column 442. The gaps between the cells are never copied.
constexpr int GlyphCount = 29;
inline constexpr GlyphInfo GlyphTable[GlyphCount] = {
    {65, 0, 13},   {66, 16, 13},  {67, 30, 13},   {68, 45, 13},   {69, 61, 13},   {70, 76, 13},
    {71, 89, 13},  {72, 104, 13}, {73, 119, 11},  {74, 130, 11},  {75, 143, 13},  {76, 158, 9},
    {77, 170, 18}, {78, 191, 13}, {79, 208, 13},  {80, 223, 14},  {81, 240, 14},  {82, 255, 14},
    {83, 270, 12}, {84, 283, 12}, {85, 296, 13},  {86, 311, 13},  {87, 327, 17},  {88, 346, 14},
    {89, 362, 14}, {90, 376, 14}, {198, 393, 17}, {216, 413, 14}, {197, 428, 14},
};

namespace glyph_detail {
constexpr std::array<int, 256> MakeColumn(bool wantX) {
  std::array<int, 256> column{};
  for (int& v : column) v = wantX ? -1 : 0;
  for (const GlyphInfo& g : GlyphTable)
    column[static_cast<std::size_t>(g.Code)] = wantX ? g.X : g.Width;
  return column;
}
}  // namespace glyph_detail

// Indexed by character code: left column in the font picture (-1 when the
// code has no glyph) and glyph width (0 when it has none; the space is not
// a glyph either, its advance is SpaceAdvance).
inline constexpr std::array<int, 256> GlyphX = glyph_detail::MakeColumn(true);
inline constexpr std::array<int, 256> GlyphWidth = glyph_detail::MakeColumn(false);

// The code a character is drawn with: its low byte, with a..z folded onto
// A..Z. Nothing else is folded (lower-case ae, o-slash, a-ring stay apart).
constexpr int GlyphCodeOf(int character) {
  int code = character & 0xFF;
  if (code >= 97 && code <= 122) code -= 32;
  return code;
}

// Advance in pixels after drawing the character: its glyph width, 10 for a
// space, 0 for a code without a glyph.
constexpr int GlyphAdvance(int character) {
  const int code = GlyphCodeOf(character);
  if (code == 32) return SpaceAdvance;
  return GlyphWidth[static_cast<std::size_t>(code)];
}

static_assert(GlyphTable[GlyphCount - 1].X + GlyphTable[GlyphCount - 1].Width == FontPictureWidth);
static_assert(GlyphAdvance('a') == 13 && GlyphAdvance(' ') == 10 && GlyphAdvance(',') == 0);

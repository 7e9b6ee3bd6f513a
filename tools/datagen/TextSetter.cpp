/*
 * Measures lines of text and adds their coverage to a mask, using one FreeType face at a time. The
 * constructor starts the library, Open loads a face and SetSize scales it; measuring and drawing
 * then walk the text glyph by glyph with the same kerning rule. Pen positions are in 1/64 pixel
 * and are rounded only when a pixel is needed. Without a face, sizes come back as 0 and drawing
 * does nothing. Utf32 turns UTF-8 strings into the code points these calls take.
 */
#include "TextSetter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace datagen {

std::string DefaultFontDir() { return "/usr/share/fonts/truetype/dejavu"; }

// Keeps the FreeType types out of the header. The face must go before the library, because closing
// the library also frees its faces.
struct CTextSetter::Impl {
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  ~Impl() {
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }
};

CTextSetter::CTextSetter() : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->Library) != 0) {
    impl_->Library = nullptr;
    error_ = "cannot start FreeType";
  }
}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
CTextSetter::~CTextSetter() = default;

bool CTextSetter::Open(const std::string& path) {
  if (!impl_->Library) return false;
  // The old face is closed first, so a failed load leaves no face at all. Size and transform
  // belong to the face, so SetSize is needed again after each Open.
  if (impl_->Face) {
    FT_Done_Face(impl_->Face);
    impl_->Face = nullptr;
  }
  if (FT_New_Face(impl_->Library, path.c_str(), 0, &impl_->Face) != 0) {
    impl_->Face = nullptr;
    error_ = "cannot load the font " + path + " (install fonts-dejavu-core or pass --fonts DIR)";
    return false;
  }
  return true;
}

void CTextSetter::SetSize(int pixels, double xScale) {
  if (!impl_->Face) return;
  FT_Set_Pixel_Sizes(impl_->Face, 0, static_cast<FT_UInt>(pixels));
  FT_Matrix m;
  // The matrix is in 16.16 fixed point: 0.5 becomes 32768. FreeType applies it when a glyph is
  // loaded, to the advance as well as the shape.
  m.xx = static_cast<FT_Fixed>(xScale * 65536.0);
  m.xy = 0;
  m.yx = 0;
  m.yy = 0x10000;
  FT_Set_Transform(impl_->Face, &m, nullptr);
}

int CTextSetter::CapHeight() const {
  if (!impl_->Face) return 0;
  const FT_UInt index = FT_Get_Char_Index(impl_->Face, 'H');
  if (FT_Load_Glyph(impl_->Face, index, FT_LOAD_DEFAULT) != 0) return 0;
  FT_Render_Glyph(impl_->Face->glyph, FT_RENDER_MODE_NORMAL);
  return impl_->Face->glyph->bitmap_top;
}

int CTextSetter::MeasureSpaced(const std::u32string& text, int spacing) const {
  if (!impl_->Face) return 0;
  FT_Face face = impl_->Face;
  long pen = 0;
  FT_UInt previous = 0;
  for (char32_t ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    // Index 0 means either the start of the line or a character the font lacks; neither is kerned.
    if (previous && index && FT_HAS_KERNING(face)) {
      FT_Vector k;
      FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
      pen += k.x;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) pen += face->glyph->advance.x;
    pen += spacing * 64;
    previous = index;
  }
  // Spacing belongs between letters only, so the last one is taken back: three letters at spacing
  // 2 gain 4 pixels.
  if (!text.empty()) pen -= spacing * 64;
  return static_cast<int>((pen + 32) / 64);
}

int CTextSetter::Measure(const std::u32string& text) const { return MeasureSpaced(text, 0); }

void CTextSetter::Draw(Mask& mask, const std::u32string& text, int x, int y, int spacing) const {
  if (!impl_->Face) return;
  FT_Face face = impl_->Face;
  long pen = static_cast<long>(x) * 64;
  FT_UInt previous = 0;
  for (char32_t ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    if (previous && index && FT_HAS_KERNING(face)) {
      FT_Vector k;
      FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
      pen += k.x;
    }
    previous = index;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    // Only the glyph's position is rounded; pen keeps its fraction, so errors do not add up along
    // the line.
    const int left = static_cast<int>((pen + 32) / 64) + face->glyph->bitmap_left;
    const int top = y - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
      for (unsigned col = 0; col < bm.width; ++col) {
        const int mx = left + static_cast<int>(col);
        const int my = top + static_cast<int>(row);
        if (mx < 0 || my < 0 || mx >= mask.Width || my >= mask.Height) continue;
        // Rows are pitch bytes apart, which may be more than the width.
        const double a = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col] / 255.0;
        double& dst = mask.Ref(mx, my);
        // Overlapping glyphs add up but stop at full cover: 0.7 and 0.6 give 1.
        dst = std::min(1.0, dst + a);
      }
    }
    pen += face->glyph->advance.x + spacing * 64;
  }
}

std::u32string Utf32(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    int extra = 0;
    // The lead byte gives the number of bytes to follow and the top bits. E2 82 AC starts as 2,
    // becomes 0x82, then 0x20AC. Input should be well-formed, as sequences are not validated; one
    // cut off by the end of the string yields the bits read so far.
    if (c >= 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    }
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    out.push_back(cp);
  }
  return out;
}

}  // namespace datagen

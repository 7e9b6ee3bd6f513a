#pragma once
// Painters of the show's pictures, one per picture; each returns the finished
// canvas at the size the show reads it at (driver/PictureSizes.h).
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "TextSetter.h"
#include "driver/PictureSizes.h"

namespace datagen {

// The fonts the pictures are set in.
struct Fonts {
  CTextSetter Sans;
  CTextSetter SansBold;
  CTextSetter Serif;
  CTextSetter SerifBold;
  CTextSetter MonoBold;
  std::string Error;
  bool Open(const std::string& dir);
};

// Dissolve maps: their brightness orders each dissolve (bright pixels first).
Canvas PaintRadialMap();    // "t1.raw": from the centre out, with cloudy noise
Canvas PaintDiagonalMap();  // "t2.raw": top left to bottom right, turbulent
Canvas PaintCellMap();      // "t3.raw": cell by cell

// Full-screen pictures with text.
Canvas PaintTitle(Fonts& fonts);
Canvas PaintCredits(Fonts& fonts, int page);  // page 1..3
Canvas PaintEnd(Fonts& fonts);

// The sprite: its brightness mask and its colours.
Canvas PaintSpriteMask();
Canvas PaintSpriteColours();

Canvas PaintBoy();
Canvas PaintBackdrop();
Canvas PaintLogo(Fonts& fonts);
Canvas PaintLogo2(Fonts& fonts);
Canvas PaintBackPicture();
Canvas PaintPanel(Fonts& fonts);
Canvas PaintWide();
// Rows around the disc, columns outward; black stays transparent.
Canvas PaintDiscTexture();

}  // namespace datagen

#include "ContactSheet.h"

#include <cstdio>
#include <memory>

#include "Canvas.h"
#include "PngFile.h"
#include "TextSetter.h"

namespace datagen {

namespace {

constexpr int SheetWidth = 1400;
constexpr int Gap = 12;
constexpr int LabelHeight = 18;

// The picture as the show sees it: each channel cut to 5:6:5 and widened again.
Rgb ShownColour(const std::uint8_t* p) {
  return Rgb{(p[0] >> 3) * 8 / 248.0, (p[1] >> 2) * 4 / 252.0, (p[2] >> 3) * 8 / 248.0};
}

}  // namespace

bool WriteContactSheet(const std::string& path, const std::vector<DataFile>& pictures,
                       const std::string& fontDir, std::string& error) {
  // Flow layout: pictures left to right, a new row when the sheet is full;
  // small pictures are shown twice as large.
  struct Place {
    const DataFile* File;
    int X, Y, Scale;
  };
  std::vector<Place> places;
  int x = Gap, y = Gap, rowHeight = 0;
  for (const DataFile& f : pictures) {
    const int scale = f.Height < 100 ? 2 : 1;  // the sprite and the font, enlarged
    const int w = f.Width * scale < 180 ? 180 : f.Width * scale, h = f.Height * scale + LabelHeight;
    if (x + w + Gap > SheetWidth) {
      x = Gap;
      y += rowHeight + Gap;
      rowHeight = 0;
    }
    places.push_back(Place{&f, x, y, scale});
    x += w + Gap;
    if (h > rowHeight) rowHeight = h;
  }
  const int height = y + rowHeight + Gap;
  Canvas sheet(SheetWidth, height, HexRgb(0x2a2d34));

  CTextSetter labels;
  const bool haveFont = labels.Open(fontDir + "/DejaVuSans.ttf");
  labels.SetSize(12);
  Mask text(SheetWidth, height);
  for (const Place& p : places) {
    const DataFile& f = *p.File;
    for (int py = 0; py < f.Height * p.Scale; ++py) {
      for (int px = 0; px < f.Width * p.Scale; ++px) {
        const std::size_t i = (static_cast<std::size_t>(py / p.Scale) * f.Width + px / p.Scale) * 3;
        sheet.Ref(p.X + px, p.Y + py) = ShownColour(&f.Bytes[i]);
      }
    }
    if (haveFont) {
      const std::string label =
          f.Name + (f.InPack ? (f.Compressed ? "  (pack, NEON)" : "  (pack, stored)") : "");
      labels.Draw(text, Utf32(label), p.X, p.Y + f.Height * p.Scale + 13);
    }
  }
  PaintMask(sheet, text, 0, 0, HexRgb(0xe8e8e8));
  return WritePngFile(path, SheetWidth, height, 3, ToRaw24(sheet, false), error);
}

}  // namespace datagen

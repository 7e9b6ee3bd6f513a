#pragma once
// A picture being painted: linear-ish RGB in doubles (0..1), turned into the
// show's headerless 24-bit RGB bytes at the end.
#include <cstdint>
#include <vector>

namespace datagen {

struct Rgb {
  double R = 0.0;
  double G = 0.0;
  double B = 0.0;
};

Rgb MixRgb(Rgb a, Rgb b, double t);
Rgb ScaleRgb(Rgb a, double s);
Rgb HexRgb(std::uint32_t rrggbb);
double Luma(Rgb c);

// A coverage map (0..1 per pixel), used for shapes, text and glows.
struct Mask {
  int Width = 0;
  int Height = 0;
  std::vector<double> Cover;

  Mask(int width, int height);
  double At(int x, int y) const;  // 0 outside
  double& Ref(int x, int y) { return Cover[static_cast<std::size_t>(y) * Width + x]; }
};

// Box blur with the given radius, run three times (close to a Gaussian).
Mask BlurMask(const Mask& m, int radius);
// Max of the mask over a disc of the given radius (a bold outline).
Mask DilateMask(const Mask& m, int radius);

struct Canvas {
  int Width = 0;
  int Height = 0;
  std::vector<Rgb> Pixels;

  Canvas(int width, int height, Rgb fill = Rgb{});
  Rgb& Ref(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
  const Rgb& At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
  // Lays a colour over the pixel with the given opacity.
  void Over(int x, int y, Rgb c, double alpha);
};

// Lays a colour over the canvas through a mask placed at (x, y).
void PaintMask(Canvas& canvas, const Mask& mask, int x, int y, Rgb colour, double opacity = 1.0);
// Same with a colour per canvas pixel.
template <typename ColourAt>
void PaintMaskWith(Canvas& canvas, const Mask& mask, int x, int y, ColourAt colourAt,
                   double opacity = 1.0) {
  for (int my = 0; my < mask.Height; ++my) {
    const int cy = y + my;
    if (cy < 0 || cy >= canvas.Height) continue;
    for (int mx = 0; mx < mask.Width; ++mx) {
      const int cx = x + mx;
      if (cx < 0 || cx >= canvas.Width) continue;
      const double a = mask.Cover[static_cast<std::size_t>(my) * mask.Width + mx];
      if (a > 0.0) canvas.Over(cx, cy, colourAt(cx, cy), a * opacity);
    }
  }
}

// Coverage of a soft-edged shape from its signed distance (negative inside).
double CoverFromDistance(double distance, double softness = 0.75);

// The bytes of the picture, 3 per pixel in the order R, G, B, rows top first.
// With dither on, a 4x4 ordered dither is added at the 5:6:5 step size so
// that gradients do not band once the show drops the low bits.
std::vector<std::uint8_t> ToRaw24(const Canvas& canvas, bool dither);

}  // namespace datagen

#include "Icon.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Canvas.h"
#include "DetMath.h"
#include "PngFile.h"

namespace datagen {

namespace {

// Subsamples per pixel along each axis: 64 coverage levels on every edge.
constexpr int Oversample = 8;

struct Rgba {
  double R = 0.0, G = 0.0, B = 0.0, A = 0.0;  // premultiplied
};

void LayOver(Rgba& under, Rgb colour, double alpha) {
  under.R = colour.R * alpha + under.R * (1.0 - alpha);
  under.G = colour.G * alpha + under.G * (1.0 - alpha);
  under.B = colour.B * alpha + under.B * (1.0 - alpha);
  under.A = alpha + under.A * (1.0 - alpha);
}

// Distance from (x, y) to the segment from a to b.
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = Clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// The letter's corners on pixel edges, so that at the small sizes each bar
// covers whole rows of pixels instead of smearing over three.
double Snap(double at, double pixel) { return std::floor(at / pixel + 0.5) * pixel; }

// Distance to the letter Z: top bar, diagonal and bottom bar.
// At 16x16 the letter is drawn larger: it is all that can be read there.
double ZDistance(double x, double y, double pixel) {
  const double grow = pixel > 1.0 / 20 ? 0.05 : 0.0;
  const double L = Snap(0.34 - grow, pixel), R = Snap(0.66 + grow, pixel);
  const double T = Snap(0.31 - grow, pixel), B = Snap(0.69 + grow, pixel);
  double d = SegmentDistance(x, y, L, T, R, T);
  const double diagonal = SegmentDistance(x, y, R, T, L, B);
  if (diagonal < d) d = diagonal;
  const double bottom = SegmentDistance(x, y, L, B, R, B);
  return bottom < d ? bottom : d;
}

// The colour of one point of the icon, in icon units (0..1 across).
// `pixel` is one pixel in those units: thin strokes never get thinner than
// about one pixel, so the ring still shows at 16x16.
Rgba IconPoint(double x, double y, double pixel) {
  Rgba c;
  const double dx = x - 0.5, dy = y - 0.5;
  const double r = std::sqrt(dx * dx + dy * dy);
  if (r <= 0.47) {
    // The disc: violet at the centre, night blue at the rim.
    const double t = SmoothStep(0.0, 0.47, r);
    LayOver(c, MixRgb(HexRgb(0x4b34a8), HexRgb(0x0e1236), t), 1.0);
  }

  // The ring, tilted by 20 degrees: its rotated frame (u, v).
  const double s = Sine(-20.0 * Pi / 180.0), k = Cosine(-20.0 * Pi / 180.0);
  const double u = dx * k - dy * s, v = dx * s + dy * k;
  constexpr double A = 0.40, Bv = 0.15;
  const double f = u * u / (A * A) + v * v / (Bv * Bv) - 1.0;
  const double gu = 2.0 * u / (A * A), gv = 2.0 * v / (Bv * Bv);
  const double grad = std::sqrt(gu * gu + gv * gv);
  const double ringHalf = 0.035 > 0.6 * pixel ? 0.035 : 0.6 * pixel;
  const bool onRing = grad > 0.0 && std::fabs(f / grad) <= ringHalf;
  const Rgb gold = MixRgb(HexRgb(0xffd36b), HexRgb(0xff6a3d), Clamp((u + A) / (2.0 * A), 0.0, 1.0));

  // The back half of the ring lies behind the letter, the front half over it.
  if (onRing && v < 0.0) LayOver(c, gold, 1.0);
  const double z = ZDistance(x, y, pixel);
  const double strokeHalf = 0.065 > 1.0 * pixel ? 0.065 : 1.0 * pixel;
  const double outline = 0.03 > 0.5 * pixel ? 0.03 : 0.5 * pixel;
  if (z <= strokeHalf + outline) LayOver(c, HexRgb(0x0e1236), 1.0);
  if (z <= strokeHalf) LayOver(c, MixRgb(HexRgb(0xffffff), HexRgb(0x9fe8ff), y), 1.0);
  if (onRing && v >= 0.0) LayOver(c, gold, 1.0);
  return c;
}

std::uint8_t ToByte(double v) {
  return static_cast<std::uint8_t>(Clamp(v, 0.0, 1.0) * 255.0 + 0.5);
}

}  // namespace

std::vector<std::uint8_t> PaintIcon(int size) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
  const double pixel = 1.0 / size;
  const double step = pixel / Oversample;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgba sum;
      for (int sy = 0; sy < Oversample; ++sy) {
        for (int sx = 0; sx < Oversample; ++sx) {
          const Rgba c =
              IconPoint(px * pixel + (sx + 0.5) * step, py * pixel + (sy + 0.5) * step, pixel);
          sum.R += c.R;
          sum.G += c.G;
          sum.B += c.B;
          sum.A += c.A;
        }
      }
      constexpr double n = Oversample * Oversample;
      std::uint8_t* p = &out[(static_cast<std::size_t>(py) * size + px) * 4];
      // Back from premultiplied to straight alpha, as PNG keeps it.
      const double a = sum.A / n;
      p[0] = a > 0.0 ? ToByte(sum.R / sum.A) : 0;
      p[1] = a > 0.0 ? ToByte(sum.G / sum.A) : 0;
      p[2] = a > 0.0 ? ToByte(sum.B / sum.A) : 0;
      p[3] = ToByte(a);
    }
  }
  return out;
}

bool WriteIcons(const std::string& dir, std::string& error) {
  for (const int size : IconSizes) {
    const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(dir) / sizeName / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      error = "cannot make the folder " + folder.string() + ": " + ec.message();
      return false;
    }
    if (!WritePngFile((folder / "zolvi.png").string(), size, size, 4, PaintIcon(size), error))
      return false;
  }
  return true;
}

}  // namespace datagen

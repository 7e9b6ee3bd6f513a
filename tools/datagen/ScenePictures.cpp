// The pictures of the middle scenes: boy, backdrop, logos, back picture,
// panel, wide picture and disc texture.
#include <cmath>

#include "DetMath.h"
#include "Paint.h"
#include "Pictures.h"

namespace datagen {

namespace {

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

double CircleDistance(double x, double y, double cx, double cy, double r) {
  return Length(x - cx, y - cy) - r;
}

double EllipseDistance(double x, double y, double cx, double cy, double rx, double ry) {
  // Good enough near the rim for soft edges: the scaled circle distance.
  const double k = rx < ry ? rx : ry;
  return (Length((x - cx) / rx, (y - cy) / ry) - 1.0) * k;
}

double CapsuleDistance(double x, double y, double ax, double ay, double bx, double by, double r) {
  const double px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
  const double t = Clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return Length(px - vx * t, py - vy * t) - r;
}

// Union with a rounded seam of width k.
double SmoothMin(double a, double b, double k) {
  const double h = Clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return Mix(b, a, h) - k * h * (1.0 - h);
}

// Hue 0..1 around the colour wheel, at full saturation and value.
Rgb Hue(double h) {
  h = h - std::floor(h);
  const double x = h * 6.0;
  const int i = static_cast<int>(std::floor(x));
  const double f = x - i;
  switch (i) {
    case 0:
      return Rgb{1, f, 0};
    case 1:
      return Rgb{1 - f, 1, 0};
    case 2:
      return Rgb{0, 1, f};
    case 3:
      return Rgb{0, 1 - f, 1};
    case 4:
      return Rgb{f, 0, 1};
    default:
      return Rgb{1, 0, 1 - f};
  }
}

// The boy seen from the side, facing right: a signed distance (negative inside).
double BoyDistance(double x, double y) {
  double d = CircleDistance(x, y, 98, 80, 30);
  d = SmoothMin(d, EllipseDistance(x, y, 110, 98, 20, 14), 6);       // jaw and chin
  d = SmoothMin(d, CircleDistance(x, y, 128, 86, 5.5), 3);           // nose
  d = SmoothMin(d, CircleDistance(x, y, 124, 101, 4), 2);            // lips
  d = SmoothMin(d, CapsuleDistance(x, y, 94, 105, 88, 135, 15), 8);  // neck
  d = SmoothMin(d, EllipseDistance(x, y, 78, 210, 88, 72), 14);      // shoulders
  // Hair: tufts from the brow over the crown and down the back of the head,
  // thinning out at both ends.
  double angle = Atan2(y - 78, x - 96);
  if (angle > 0.35) angle -= 2.0 * Pi;  // the back of the head continues past -pi
  const double amount = SmoothStep(0.35, 0.0, angle) * SmoothStep(-4.3, -3.6, angle);
  if (amount > 0) {
    const double tufts = (3.0 + 6.0 * Fbm(angle * 3.0, 0.0, 3, 61U)) * amount;
    d = SmoothMin(d, CircleDistance(x, y, 95, 77, 29 + tufts), 3);
  }
  return d;
}

}  // namespace

Canvas PaintBoy() {
  Canvas c(FrameSize.Width, FrameSize.Height);
  // Morning: pale gold low on the right where he looks, blue above.
  PaintSky(c, HexRgb(0x5d8fd0), HexRgb(0xa9c8e8), HexRgb(0xffe4b0), 0.6);
  PaintGlow(c, 150, 70, 120, HexRgb(0xfff0c0), 0.6);
  PaintDisc(c, 150, 70, 38, HexRgb(0xfff6dc), 0.9);
  PaintClouds(c, Rgb{1, 1, 1}, 30.0, 0.6, 0.5, 62U, 3.0);
  const Rgb skin = HexRgb(0x1d2440);
  const Rgb rim = HexRgb(0xffc070);
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const double d = BoyDistance(x + 0.5, y + 0.5);
      const double a = CoverFromDistance(d, 0.8);
      if (a <= 0) continue;
      // Light from the sun catches the edge facing it.
      const double lit = CoverFromDistance(BoyDistance(x + 0.5 + 2.5, y + 0.5 + 1.0), 0.8);
      const double edge = Clamp(a - lit, 0.0, 1.0);
      Rgb colour = MixRgb(skin, HexRgb(0x2c3760), Clamp((200 - y) / 200.0, 0.0, 1.0) * 0.5);
      colour = MixRgb(colour, rim, edge * 0.9);
      c.Over(x, y, colour, a);
    }
  }
  // An ear, barely lighter than the silhouette.
  PaintDisc(c, 90, 86, 5.5, HexRgb(0x28325a), 0.7);
  // The show puts white to the right of column 180: fade into it.
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 140; x < c.Width; ++x)
      c.Ref(x, y) = MixRgb(c.At(x, y), Rgb{1, 1, 1}, SmoothStep(140, 180, x));
  }
  return c;
}

Canvas PaintBackdrop() {
  Canvas c(FrameSize.Width, FrameSize.Height);
  PaintSky(c, HexRgb(0x020812), HexRgb(0x071f2c), HexRgb(0x0b3140), 0.7);
  PaintStars(c, 140, c.Height, 71U);
  // Aurora: curtains that hang from a wavy line, brightest at their foot.
  for (int x = 0; x < c.Width; ++x) {
    const double foot = 120 + 30 * Sine(x * 0.021) + 18 * (Fbm(x / 50.0, 1.0, 3, 72U) - 0.5);
    const double curtain = SmoothStep(0.35, 0.8, Fbm(x / 9.0, 2.0, 3, 73U));
    for (int y = 0; y < c.Height; ++y) {
      const double above = foot - y;
      if (above < -6) continue;
      const double a =
          curtain * (above < 0 ? (6 + above) / 6.0 : Clamp(1.0 - above / 110.0, 0.0, 1.0));
      const Rgb colour = MixRgb(HexRgb(0x40ffa0), HexRgb(0x8060ff), Clamp(above / 110.0, 0.0, 1.0));
      Rgb& p = c.Ref(x, y);
      p = Rgb{p.R + colour.R * a * 0.7, p.G + colour.G * a * 0.7, p.B + colour.B * a * 0.7};
    }
  }
  PaintVignette(c, 0.4);
  return c;
}

Canvas PaintLogo(Fonts& fonts) {
  Canvas c(FrameSize.Width, FrameSize.Height);
  // Gold on deep blue, with rings spreading from the middle.
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const double r = Length(x - 160.0, y - 100.0);
      Rgb base = MixRgb(HexRgb(0x1a3a8a), HexRgb(0x050a24), Clamp(r / 190.0, 0.0, 1.0));
      const double ring = 0.5 + 0.5 * Sine(r * 0.42);
      base = MixRgb(base, HexRgb(0x3a6ad0), ring * ring * ring * ring * 0.35);
      c.Ref(x, y) = base;
    }
  }
  TextStyle big = HeadlineStyle(HexRgb(0xfff0b0), HexRgb(0xc07818), HexRgb(0x1a0c02), 2,
                                HexRgb(0xffc040), 0.45, 0.7, 2);
  big.GlowRadius = 8;
  big.ShadowOffset = 4;
  PaintText(c, fonts.SansBold, 78, "ZOLVI", -1, 128, big);
  const TextStyle small = CaptionStyle(HexRgb(0xe0e8ff), HexRgb(0xa8b8f0), 0.8, 1);
  PaintText(c, fonts.SansBold, 10, "320 x 200  *  16-BIT COLOUR  *  XM MUSIC", -1, 160, small);
  PaintVignette(c, 0.5);
  return c;
}

Canvas PaintLogo2(Fonts& fonts) {
  Canvas c(FrameSize.Width, FrameSize.Height);
  // Hot stripes, the word hollow with a white rim.
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const double s = (x + y * 0.8) / 22.0;
      const double stripe = SmoothStep(0.4, 0.6, s - std::floor(s));
      const Rgb a = MixRgb(HexRgb(0xd0206a), HexRgb(0xff7a30), y / 200.0);
      const Rgb b = MixRgb(HexRgb(0x901050), HexRgb(0xd04a20), y / 200.0);
      c.Ref(x, y) = MixRgb(a, b, stripe);
    }
  }
  fonts.SerifBold.SetSize(84);
  const std::u32string word = Utf32("ZOLVI");
  const int width = fonts.SerifBold.MeasureSpaced(word, 4);
  Mask letters(c.Width, c.Height);
  fonts.SerifBold.Draw(letters, word, (c.Width - width) / 2, 130, 4);
  const Mask rim = DilateMask(letters, 3);
  PaintMask(c, BlurMask(rim, 3), 4, 5, Rgb{0, 0, 0}, 0.6);
  PaintMask(c, rim, 0, 0, Rgb{1, 1, 1});
  PaintMaskWith(c, letters, 0, 0, [](int, int y) {
    return MixRgb(HexRgb(0x2a0838), HexRgb(0x6a1048), Clamp((y - 70) / 60.0, 0.0, 1.0));
  });
  const TextStyle small = CaptionStyle(Rgb{1, 1, 1}, HexRgb(0xffe0c0), 0.8, 4);
  PaintText(c, fonts.SansBold, 12, "THE RINGS TURN", -1, 40, small);
  PaintVignette(c, 0.45);
  return c;
}

Canvas PaintBackPicture() {
  Canvas c(FrameSize.Width, FrameSize.Height);
  constexpr int Horizon = 124;
  PaintSky(c, HexRgb(0x05010f), HexRgb(0x2a0840), HexRgb(0xb02a78), 0.9);
  PaintStars(c, 120, Horizon - 20, 81U);
  // A low sun cut by dark bands that widen towards the horizon.
  for (int y = 0; y < Horizon; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const double d = Length(x - 160.0, y - 104.0) - 52.0;
      const double a = CoverFromDistance(d);
      if (a <= 0) continue;
      const double t = Clamp((y - 52.0) / 72.0, 0.0, 1.0);
      const double cut = y > 90 && ((y - 90) % 8) < 1 + (y - 90) / 8 ? 1.0 : 0.0;
      if (cut > 0) continue;
      c.Over(x, y, MixRgb(HexRgb(0xfff070), HexRgb(0xff3a8a), t), a);
    }
  }
  PaintGlow(c, 160, Horizon, 170, HexRgb(0xff4090), 0.35);
  // The floor: a grid in perspective.
  for (int y = Horizon; y < c.Height; ++y) {
    const double depth = 40.0 / (y - Horizon + 4.0);  // far at the horizon
    for (int x = 0; x < c.Width; ++x) {
      const double wx = (x - 160.0) * depth;
      const double lineX = std::fabs(wx / 4.0 - std::floor(wx / 4.0 + 0.5)) * 4.0 / depth;
      const double wz = depth * 6.0;
      const double lineZ = std::fabs(wz - std::floor(wz + 0.5)) / (depth * 0.12 + 0.02);
      const double line = Clamp(1.2 - std::fmin(lineX, lineZ), 0.0, 1.0);
      const Rgb floor =
          MixRgb(HexRgb(0x2a0638), HexRgb(0x08010e), Clamp((y - Horizon) / 76.0, 0.0, 1.0));
      const double fade = Clamp((y - Horizon) / 20.0, 0.0, 1.0) * 0.8 + 0.2;
      c.Ref(x, y) = MixRgb(floor, HexRgb(0xff4ad0), line * fade);
    }
  }
  PaintVignette(c, 0.45);
  return c;
}

Canvas PaintPanel(Fonts& fonts) {
  Canvas c(PanelSize.Width, PanelSize.Height);
  PaintSky(c, HexRgb(0x30e0ff), HexRgb(0x4060ff), HexRgb(0xa020c0), 0.5);
  // Fine scan lines and a bright edge facing the blur.
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      Rgb p = c.At(x, y);
      if (y % 4 == 0) p = ScaleRgb(p, 0.82);
      if (x < 3) p = MixRgb(p, Rgb{1, 1, 1}, (3 - x) / 3.0);
      c.Ref(x, y) = p;
    }
  }
  TextStyle letter =
      HeadlineStyle(Rgb{1, 1, 1}, HexRgb(0xe0f0ff), HexRgb(0x101840), 2, Rgb{}, 0.0, 0.6, 0);
  letter.ShadowOffset = 2;
  const char* word[5] = {"Z", "O", "L", "V", "I"};
  for (int i = 0; i < 5; ++i) PaintText(c, fonts.SansBold, 34, word[i], -1, 42 + i * 38, letter);
  return c;
}

Canvas PaintWide() {
  Canvas c(WidePictureSize.Width, WidePictureSize.Height);
  // A row of kaleidoscope flowers 200 pixels apart; the first fills the
  // block that is blurred, the second shows beside it.
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const int flower = x / 200;
      const double cx = flower * 200.0 + 100.0, cy = 100.0;
      const double dx = x - cx, dy = y - cy;
      const double r = Length(dx, dy);
      const double a = Atan2(dy, dx);
      const double petals = std::fabs(Cosine(a * 6.0 + r * 0.03));
      const double shape = r / 100.0 - 0.55 * petals;
      Rgb colour = MixRgb(HexRgb(0x0a0420), HexRgb(0x1a0840), Clamp(r / 140.0, 0.0, 1.0));
      if (shape < 0.55) {
        const double rings = 0.5 + 0.5 * Cosine(r * 0.35 - petals * 4.0);
        colour = ScaleRgb(Hue(0.08 * flower + r / 160.0 + petals * 0.15), 0.35 + 0.65 * rings);
        colour = MixRgb(colour, Rgb{1, 1, 1}, SmoothStep(0.7, 1.0, rings) * 0.6);
        colour = MixRgb(colour, HexRgb(0x0a0420), SmoothStep(0.45, 0.55, shape));
      }
      // A white-hot heart in every flower.
      colour = MixRgb(colour, HexRgb(0xfffbe8), Clamp(1.0 - r / 14.0, 0.0, 1.0));
      c.Ref(x, y) = colour;
    }
  }
  PaintStars(c, 90, c.Height, 91U);
  return c;
}

Canvas PaintDiscTexture() {
  Canvas c(WaveTextureSize.Width, WaveTextureSize.Height);
  // Columns run outward from the centre of the disc, rows around it. Bands
  // wind outward in a four-armed spiral; thin black lanes between them are
  // left open by the show, and the rim swells in eight soft lobes.
  for (int row = 0; row < c.Height; ++row) {
    const double angle = row / static_cast<double>(c.Height) * 2.0 * Pi;
    const double lobe = 0.5 + 0.5 * Cosine(angle * 8.0);
    const double reach = 104.0 + 22.0 * lobe;
    for (int col = 0; col < c.Width; ++col) {
      Rgb colour{0, 0, 0};
      const double t = col / reach;
      if (col < 10) {
        colour = MixRgb(HexRgb(0xfffbe8), HexRgb(0xffd050), col / 10.0);
      } else if (t < 1.0) {
        const double band = Sine(col * 0.32 - angle * 4.0);
        if (band > -0.72) {
          const double shade = 0.6 + 0.4 * (band + 0.72) / 1.72;
          colour = ScaleRgb(Hue(0.62 + t * 0.45 + 0.05 * Sine(angle * 4.0)), shade);
          colour = MixRgb(colour, Rgb{1, 1, 1}, SmoothStep(0.85, 1.0, band) * 0.45);
          if (band < -0.6) colour = ScaleRgb(colour, 0.45);  // a dark seam before each lane
        }
        if (t > 0.96) colour = ScaleRgb(colour, 0.5);  // a darker rim
      }
      c.Ref(col, row) = colour;
    }
  }
  return c;
}

}  // namespace datagen

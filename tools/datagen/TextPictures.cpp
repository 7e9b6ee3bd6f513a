// The pictures that carry words: the title, three pages of credits and the
// end picture. The credits name the program and its parts.
#include <cmath>

#include "DetMath.h"
#include "Paint.h"
#include "Pictures.h"

namespace datagen {

namespace {

// Rolling hills along the bottom, each range darker and nearer.
void PaintHills(Canvas& c, int baseY, int amplitude, Rgb colour, std::uint32_t seed, double scale) {
  // Each column gets its own ridge height, lifted above baseY by up to amplitude times the noise.
  // Rows count downwards, so ridge - y goes negative inside the hill, and the cover around zero
  // gives the crest a soft edge.
  for (int x = 0; x < c.Width; ++x) {
    const double ridge = baseY - amplitude * Fbm(x / scale, 0.5, 4, seed);
    for (int y = 0; y < c.Height; ++y) {
      const double a = CoverFromDistance(ridge - y);
      if (a > 0) c.Over(x, y, colour, a);
    }
  }
}

// A thin horizontal rule that fades out at both ends.
void PaintRule(Canvas& c, int y, int x0, int x1, Rgb colour) {
  for (int x = x0; x <= x1; ++x) {
    // x1 must be greater than x0, as t divides by their difference. The second step has its edges
    // swapped so that it falls from 1 at t = 0.8 to 0 at t = 1. For 50 to 270 each fade takes 44
    // pixels.
    const double t = static_cast<double>(x - x0) / (x1 - x0);
    const double a = SmoothStep(0.0, 0.2, t) * SmoothStep(1.0, 0.8, t);
    c.Over(x, y, colour, a);
  }
}

}  // namespace

Canvas PaintTitle(Fonts& fonts) {
  Canvas c(FrameSize.Width, FrameSize.Height);
  // Dusk: deep violet overhead, a burning horizon, the sun just down.
  PaintSky(c, HexRgb(0x0d0a2b), HexRgb(0x5b1f5e), HexRgb(0xf29a4a), 0.62);
  PaintStars(c, 110, 100, 11U);
  PaintClouds(c, HexRgb(0xff8a5c), 48.0, 0.55, 0.45, 12U, 3.0);
  PaintGlow(c, 205, 160, 150, HexRgb(0xffb060), 0.5);
  // The ranges go on after the sky, stars and glow so that they cover them, the far one first so
  // that the near one overlaps it.
  PaintHills(c, 168, 34, HexRgb(0x3a1740), 13U, 90.0);
  PaintHills(c, 186, 26, HexRgb(0x1c0b22), 14U, 60.0);
  PaintVignette(c, 0.5);

  TextStyle big = HeadlineStyle(HexRgb(0xfff4c8), HexRgb(0xf0a040), HexRgb(0x2a0a20), 2,
                                HexRgb(0xff9040), 0.55, 0.6, 4);
  big.GlowRadius = 7;
  big.ShadowOffset = 3;
  PaintText(c, fonts.SerifBold, 58, "ZOLVI", -1, 84, big);

  const TextStyle small = CaptionStyle(HexRgb(0xffe6d0), HexRgb(0xffc8a0), 0.7, 2);
  PaintText(c, fonts.Sans, 11, "A REAL-TIME AUDIOVISUAL SHOW", -1, 104, small);
  PaintRule(c, 110, 50, 270, HexRgb(0xffd0a0));
  return c;
}

Canvas PaintCredits(Fonts& fonts, int page) {
  // Colours are packed as 0xRRGGBB and unpacked by HexRgb. Each page fills all four lines, because
  // the loop below draws every one.
  struct Page {
    std::uint32_t Top, Middle, Bottom, Glow, Accent;
    const char* Heading;
    const char* Lines[4];
  };
  static const Page pages[3] = {
      {0x06132b,
       0x0d3b66,
       0x1b8a9c,
       0x7fe0ff,
       0x9fe8ff,
       "THE PROGRAM",
       {"zolvi: eleven scenes, one song", "320 x 200 in 16-bit colour",
        "every frame drawn in software", "the music calls every cue"}},
      {0x1a0b2e,
       0x4a1d6b,
       0xb0489a,
       0xff9ee0,
       0xffc0ec,
       "ITS PARTS",
       {"sound kit: XM playback and the frame timer", "pack archive with NEON compression",
        "colour tables, dissolves and blends", "polar maps, the ring and its scroller"}},
      {0x0b1f14,
       0x1f5a3a,
       0x9fc25a,
       0xe0ff9a,
       0xeaffb8,
       "AND MORE",
       {"radial blur over a wide picture", "flat-shaded rings and a polyhedron",
        "pmtool builds and checks packs", "datagen paints these pictures"}},
  };
  // Pages count from 1: page 1 takes entry 0, page 3 entry 2, and page 4 wraps to entry 0. The
  // page must be at least 1, since the remainder of a negative number is negative.
  const Page& p = pages[(page - 1) % 3];
  Canvas c(FrameSize.Width, FrameSize.Height);
  PaintSky(c, HexRgb(p.Top), HexRgb(p.Middle), HexRgb(p.Bottom), 0.55);
  // The seed uses the page number itself, so page 4 would share page 1's colours but have clouds
  // of its own.
  PaintClouds(c, HexRgb(p.Glow), 40.0, 0.58, 0.25, 20U + static_cast<std::uint32_t>(page), 2.5);
  PaintStars(c, 60, c.Height, 30U + static_cast<std::uint32_t>(page));
  // The glow moves from left to right with the pages: x is 60, 160, then 260.
  PaintGlow(c, 60 + 100 * (page - 1), 30, 140, HexRgb(p.Glow), 0.25);
  PaintVignette(c, 0.55);

  const TextStyle heading =
      HeadlineStyle(Rgb{1, 1, 1}, HexRgb(p.Accent), HexRgb(p.Top), 1, HexRgb(p.Glow), 0.35, 0.5, 3);
  PaintText(c, fonts.SansBold, 24, p.Heading, -1, 52, heading);
  PaintRule(c, 62, 40, 280, HexRgb(p.Accent));

  const TextStyle line = CaptionStyle(Rgb{1, 1, 1}, HexRgb(p.Accent), 0.75, 0);
  for (int i = 0; i < 4; ++i) PaintText(c, fonts.Sans, 13, p.Lines[i], -1, 92 + i * 24, line);
  return c;
}

Canvas PaintEnd(Fonts& fonts) {
  Canvas c(FrameSize.Width, FrameSize.Height);
  // Night after the show: a moon over still water.
  PaintSky(c, HexRgb(0x02040c), HexRgb(0x0b1a3a), HexRgb(0x1d3560), 0.7);
  PaintStars(c, 160, 130, 41U);
  PaintGlow(c, 236, 52, 80, HexRgb(0x8fb0ff), 0.45);
  // The disc covers the middle of its glow, and the two darker spots must follow it. Both lie
  // wholly inside its radius of 17.
  PaintDisc(c, 236, 52, 17, HexRgb(0xf4f0e0));
  PaintDisc(c, 230, 47, 4, HexRgb(0xd8d2c0), 0.6);
  PaintDisc(c, 242, 58, 3, HexRgb(0xd8d2c0), 0.5);
  // Water below row 140: a darker mirror with the moon's path broken by ripples.
  for (int y = 140; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      // Depth runs from 0 at row 140 to nearly 1 at row 199. Ref overwrites the pixel, so whatever
      // the sky, stars and glow left here is replaced.
      const double depth = (y - 140) / 60.0;
      Rgb water = MixRgb(HexRgb(0x10264a), HexRgb(0x050a18), depth);
      // The noise moves slowly along x, one unit in 18 pixels, but by three or more units per row,
      // which breaks the light into flat streaks.
      const double ripple = ValueNoise(x / 18.0, y * y / 90.0, 42U);
      // Distance from the moon's column, 236, in half-widths of the path. The path widens with
      // depth: at row 170 the half-width is 29, so x = 265 gives 1 and no light.
      const double path = std::fabs(x - 236.0) / (14.0 + depth * 30.0);
      const double light = Clamp(1.0 - path, 0.0, 1.0) * SmoothStep(0.45, 0.75, ripple);
      water = MixRgb(water, HexRgb(0xdfe6ff), light * 0.8);
      c.Ref(x, y) = water;
    }
  }
  // This has to follow the water, whose direct writes would erase the darkening, and precede the
  // text, which keeps its full brightness.
  PaintVignette(c, 0.6);

  const TextStyle big = HeadlineStyle(HexRgb(0xf8f4ff), HexRgb(0x9ab4ff), HexRgb(0x02040c), 1,
                                      HexRgb(0x4060c0), 0.5, 0.6, 6);
  PaintText(c, fonts.SerifBold, 40, "THE END", 28, 96, big);
  const TextStyle small = CaptionStyle(HexRgb(0xc8d4ff), HexRgb(0x8ea4e0), 0.6, 1);
  PaintText(c, fonts.Sans, 11, "zolvi has played its last scene", 30, 120, small);
  return c;
}

}  // namespace datagen

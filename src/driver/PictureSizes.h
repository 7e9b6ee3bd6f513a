#pragma once
// The size of every picture of the show and of every working buffer, written
// once: the buffers are allocated from these, the loading phase hands them to
// the loaders, the scenes draw with them, and the data generator paints its
// pictures at them. Constants only, over the pixel types and the sizes the
// effects fix for themselves (text strip, disc texture, font picture), so
// that tools and tests can use them without linking the show.
#include <cstddef>

#include "effects/GlyphTable.h"
#include "effects/PolarMapping.h"
#include "effects/TextWriter.h"
#include "images/Pixel.h"

struct PictureSize {
  int Width;
  int Height;
  constexpr int Pixels() const { return Width * Height; }
  // A buffer of this size with one T per pixel, rows packed.
  template <typename T>
  constexpr std::size_t Bytes() const {
    return static_cast<std::size_t>(Pixels()) * sizeof(T);
  }
};

// The full-screen pictures (title, credits, end, boy, logos, back picture,
// backdrop, the dissolve maps), every frame the scenes compose, and the
// Pixel32 window the radial blur draws into.
constexpr PictureSize FrameSize = {ScreenWidth, ScreenHeight};
// The strip the scroll text is drawn into and wrapped around the ring.
constexpr PictureSize TextStripSize = {TextStripWidth, TextStripHeight};
// "Zolvia.raw" (the sprite's alpha) and "zolvi.raw" (its colours).
constexpr PictureSize SpriteSize = {100, 70};
// "tpan.raw", blended in at the right edge of the radial blur.
constexpr PictureSize PanelSize = {115, 200};
// "font.raw", the scroll text's glyphs side by side.
constexpr PictureSize FontPictureSize = {FontPictureWidth, FontPictureHeight};
// "kvt.raw", loaded as Pixel32 for the radial blur.
constexpr PictureSize WidePictureSize = {512, 200};
// "blur1.RAW" and the buffer its rows are stretched into, then mapped onto
// the disc: rows around it, columns outward.
constexpr PictureSize WaveTextureSize = {DiscTextureWidth, DiscTextureHeight};

#include <gtest/gtest.h>
#include "images/Pixel.h"

// A frame is presented as one block: its size must match the 640-byte rows.
TEST(PixelLayout, FrameIs320By200Of16BitPixels) {
  static_assert(sizeof(Pixel16) == 2 && sizeof(Pixel32) == 4);
  EXPECT_EQ(FrameBytes, 128000);
  EXPECT_EQ(ScreenWidth * static_cast<int>(sizeof(Pixel16)), 640);
}

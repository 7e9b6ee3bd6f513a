#include <gtest/gtest.h>

#include <vector>

#include "base/Sha256.h"
#include "display/FrameHash.h"

namespace {

// The frame is hashed as 16-bit little-endian words: the digest is that of
// the byte string built by hand here, on any machine.
TEST(FrameHash, PixelsAsLittleEndianWords) {
  std::vector<Pixel16> frame(FramePixels);
  for (int i = 0; i < FramePixels; ++i) frame[i] = static_cast<Pixel16>(i * 40503u);
  std::vector<unsigned char> bytes;
  for (Pixel16 p : frame) {
    bytes.push_back(static_cast<unsigned char>(p & 0xFF));
    bytes.push_back(static_cast<unsigned char>(p >> 8));
  }
  EXPECT_EQ(FrameHash(frame.data()), Sha256Hex(bytes.data(), bytes.size()));

  // A black frame: 128,000 zero bytes.
  std::vector<Pixel16> black(FramePixels, 0);
  const std::vector<unsigned char> zeros(FrameBytes, 0);
  EXPECT_EQ(FrameHash(black.data()), Sha256Hex(zeros.data(), zeros.size()));
  EXPECT_EQ(FrameHash(black.data()),
            "eec19bc6af0b3b6dfb97a08782c65f4bb3c3203e789a015d2008b0d689ad08be");
  EXPECT_NE(FrameHash(black.data()), FrameHash(frame.data()));
}

}  // namespace

/*
 * Feeds a frame to SHA-256 one row at a time, through a buffer that holds each pixel's low byte
 * before its high one, and returns the digest as hex.
 */
#include "display/FrameHash.h"

#include <cstdint>

#include "base/Sha256.h"

std::string FrameHash(const Pixel16* frame) {
  // One row at a time in a fixed byte order.
  std::uint8_t row[ScreenWidth * 2];
  CSha256 sha;
  for (int y = 0; y < ScreenHeight; ++y) {
    const Pixel16* source = frame + y * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) {
      row[2 * x] = static_cast<std::uint8_t>(source[x] & 0xFF);
      row[2 * x + 1] = static_cast<std::uint8_t>(source[x] >> 8);
    }
    sha.Update(row, sizeof row);
  }
  return CSha256::ToHex(sha.Finish());
}

// Feeds arbitrary coordinates, angles, morph values and offsets to the filler
// and to both drawing calls: nothing may write outside the frame or overflow.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render3d/PolygonObjects.h"
#include "render3d/TriangleFiller.h"

namespace {

// Reads the next 4 bytes as T (zero when the input has run out).
template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  static_assert(sizeof(T) == 4);
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  const std::size_t n = size < 4 ? size : 4;
  std::memcpy(bytes, data, n);
  data += n;
  size -= n;
  T value;
  std::memcpy(&value, bytes, 4);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<Pixel16> frame(FramePixels);
  std::int32_t c[7];
  for (std::int32_t& v : c) v = Take<std::int32_t>(data, size);
  FillTriangle(c[0], c[1], c[2], c[3], c[4], c[5], c[6], frame.data());

  float p[6];
  for (float& v : p) v = Take<float>(data, size);
  const std::int32_t morph = Take<std::int32_t>(data, size);
  DrawMorphPolyhedron(p[0], p[1], morph, p[2], p[3], p[4], frame.data());

  float r[6];
  for (float& v : r) v = Take<float>(data, size);
  std::int32_t o[3];
  for (std::int32_t& v : o) v = Take<std::int32_t>(data, size);
  DrawRings(r[0], r[1], r[2], r[3], r[4], r[5], o[0], o[1], o[2], frame.data());
  return 0;
}

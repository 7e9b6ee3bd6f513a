// Any bytes as a NEON stream: the expander must refuse or decode within the
// buffer it is given, and whatever it decodes must compress back to a
// stream that decodes to the same bytes.
#include "archive/NeonCodec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The compressor prints progress dots on standard output.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
  int expanded = -1;
  const ByteBuffer out = NeonDecompress(data, static_cast<int>(size), expanded);
  if (!out || expanded > (1 << 20)) return 0;
  int streamLength = 0;
  const ByteBuffer again = NeonCompress(out.get(), expanded, streamLength);
  int back = -1;
  const ByteBuffer round = NeonDecompress(again.get(), streamLength, back);
  if (!round || back != expanded ||
      std::memcmp(round.get(), out.get(), static_cast<std::size_t>(back)) != 0)
    std::abort();
  return 0;
}

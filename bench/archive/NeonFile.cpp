// neon_file c|d IN OUT: NEON-compresses (c) or expands (d) a whole file.
// Prints the time spent in the codec itself on stderr.
#include "archive/NeonCodec.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "c") != 0 && std::strcmp(argv[1], "d") != 0)) {
    std::fputs("usage: neon_file c|d IN OUT\n", stderr);
    return 2;
  }
  std::FILE* in = std::fopen(argv[2], "rb");
  if (!in) {
    std::perror(argv[2]);
    return 1;
  }
  std::vector<std::uint8_t> data;
  std::uint8_t block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) data.insert(data.end(), block, block + got);
  std::fclose(in);

  // The compressor's progress dots would only get in the way of timing.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  const auto start = std::chrono::steady_clock::now();
  int length = 0;
  const ByteBuffer result = argv[1][0] == 'c'
                                ? NeonCompress(data.data(), static_cast<int>(data.size()), length)
                                : NeonDecompress(data.data(), static_cast<int>(data.size()), length);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result) {
    std::fputs("neon_file: the codec refused the input\n", stderr);
    return 1;
  }
  std::FILE* out = std::fopen(argv[3], "wb");
  if (!out || std::fwrite(result.get(), 1, static_cast<std::size_t>(length), out) != static_cast<std::size_t>(length) ||
      std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  std::fprintf(stderr, "codec %.4f s\n", seconds);
  return 0;
}

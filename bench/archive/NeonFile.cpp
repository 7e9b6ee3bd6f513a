// neon_file c|d IN OUT: NEON-compresses (c) or expands (d) a whole file.
// Prints the time spent in the codec itself on stderr.
#include "archive/NeonCodec.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "c") != 0 && std::strcmp(argv[1], "d") != 0)) {
    std::fputs("usage: neon_file c|d IN OUT\n", stderr);
    return 2;
  }
  // The input is mapped rather than copied in, as it is read only once.
  const int fd = ::open(argv[2], O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size > 0x7FFFFFFF) {
    std::perror(argv[2]);
    return 1;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  void* mapped =
      size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : nullptr;
  if (mapped == MAP_FAILED) {
    std::perror(argv[2]);
    return 1;
  }
  const auto* data = static_cast<const std::uint8_t*>(mapped);
  static const std::uint8_t nothing = 0;
  if (!data) data = &nothing;

  // The compressor's progress dots would only get in the way of timing.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  const auto start = std::chrono::steady_clock::now();
  int length = 0;
  const ByteBuffer result = argv[1][0] == 'c'
                                ? NeonCompress(data, static_cast<int>(size), length)
                                : NeonDecompress(data, static_cast<int>(size), length);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result) {
    std::fputs("neon_file: the codec refused the input\n", stderr);
    return 1;
  }
  std::FILE* out = std::fopen(argv[3], "wb");
  if (!out ||
      std::fwrite(result.get(), 1, static_cast<std::size_t>(length), out) !=
          static_cast<std::size_t>(length) ||
      std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  std::fprintf(stderr, "codec %.4f s\n", seconds);
  return 0;
}

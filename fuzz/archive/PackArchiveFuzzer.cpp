// Any bytes as a pack archive file: Open either refuses it or reads a
// directory whose every entry then extracts to its Size or to null.
#include "archive/PackArchive.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchPath() {
  char pattern[] = "/tmp/pack-fuzz-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) std::abort();
  close(fd);
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  CPackArchive pack;
  if (!pack.Open(path.c_str())) return 0;
  const CPackEntryList& entries = *pack.GetEntries();
  for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
    const PackEntry& e = *entries.At(static_cast<int>(i));
    const ByteBuffer bytes = pack.ExtractAt(static_cast<int>(i));
    if (bytes && e.Size > 0) {
      volatile std::uint8_t last = bytes[static_cast<std::size_t>(e.Size) - 1];  // must be in the buffer
      (void)last;
    }
    if (pack.FindEntry(e.Name.c_str()) < 0) std::abort();
    (void)pack.Extract(e.Name.c_str());
  }
  return 0;
}

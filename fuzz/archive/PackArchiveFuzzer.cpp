// Any bytes as a pack archive file: Open either refuses it or reads a
// directory whose every entry then extracts to its Size or to null.
#include "archive/PackArchive.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

namespace {

// The input as a file of its own, removed when the run is over (libFuzzer
// does not always leave through the usual exit path).
struct ScratchFile {
  char Path[32] = "/tmp/pack-fuzz-XXXXXX";
  ScratchFile(const std::uint8_t* data, std::size_t size) {
    const int fd = mkstemp(Path);
    if (fd < 0) std::abort();
    std::FILE* f = fdopen(fd, "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  }
  ~ScratchFile() { unlink(Path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ScratchFile file(data, size);
  CPackArchive pack;
  if (!pack.Open(file.Path)) return 0;
  const CPackEntryList& entries = *pack.GetEntries();
  for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
    const PackEntry& e = *entries.At(static_cast<int>(i));
    const ByteBuffer bytes = pack.ExtractAt(static_cast<int>(i));
    if (bytes && e.Size > 0) {
      volatile std::uint8_t last =
          bytes[static_cast<std::size_t>(e.Size) - 1];  // must be in the buffer
      (void)last;
    }
    if (pack.FindEntry(e.Name.c_str()) < 0) std::abort();
    (void)pack.Extract(e.Name.c_str());
  }
  return 0;
}

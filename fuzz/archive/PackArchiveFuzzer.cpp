// Any bytes as a pack archive file: Open either refuses it or reads a
// directory whose every entry then extracts to its Size or to null.
#include "MemoryFile.h"
#include "archive/PackArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // In memory: nothing is left on disk, however the run ends.
  static CMemoryFile file("pack-archive-fuzz");
  CPackArchive pack;
  if (!pack.Open(file.Hold(data, size))) return 0;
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

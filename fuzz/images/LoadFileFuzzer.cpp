// Feeds arbitrary bytes to CRGBImage::LoadFile through an in-memory file and
// checks that a loaded image is consistent with its header.
#include <cstdint>
#include <cstdlib>

#include "MemoryFile.h"
#include "images/RGBImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CMemoryFile file("image-loadfile-fuzz");
  CRGBImage image;
  image.LoadFile(file.Hold(data, size));
  if (image.GetFormat() != 0) {
    // Touch every pixel byte so that a short buffer shows up under ASan.
    const int bytes = image.GetFormat() == RGBA32I ? 4 : 2;
    const std::size_t total =
        static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * bytes;
    volatile std::uint8_t sink = 0;
    for (std::size_t i = 0; i < total; ++i) sink = sink ^ image.GetData()[i];
    if (size < 18 || total > 4 * size) std::abort();
  }
  return 0;
}

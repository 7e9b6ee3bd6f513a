// Feeds arbitrary bytes to CRGBImage::LoadFile through a scratch file and
// checks that a loaded image is consistent with its header.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "images/RGBImage.h"

namespace {
const std::string& ScratchPath() {
  static const std::string path = "/tmp/zolvi_loadfile_fuzz_" + std::to_string(::getpid()) + ".tga";
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  CRGBImage image;
  image.LoadFile(ScratchPath().c_str());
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

/*
 * Writes one RGB picture through libpng. WritePng acquires the file and the two libpng structures
 * into a PngFile, whose destructor releases whatever is held on an early return, and WriteRows
 * makes the libpng calls that produce the output.
 */
#include "display/PngWriter.h"

#include <png.h>

#include <cstdio>

namespace {

struct PngFile {
  std::FILE* File = nullptr;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~PngFile() {
    // The info pointer is passed only when it was created, as creation may have stopped after the
    // write struct.
    if (Png) png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    if (File) std::fclose(File);
  }
};

// libpng reports errors by longjmp; the one place that catches them is kept
// free of objects with destructors.
bool WriteRows(png_structp png, png_infop info, const std::uint8_t* rgb, int width, int height,
               std::uint32_t across, std::uint32_t down) {
  // Returns 0 when first called; a libpng error in a later call comes back here with a nonzero
  // value.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // With the unit unknown, only the ratio of the two numbers has meaning.
  png_set_pHYs(png, info, across, down, PNG_RESOLUTION_UNKNOWN);
  // Fast settings: a recording writes tens of thousands of these.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
  png_write_end(png, info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const std::uint8_t* rgb, int width, int height,
              std::uint32_t perUnitAcross, std::uint32_t perUnitDown) {
  PngFile f;
  f.File = std::fopen(path.c_str(), "wb");
  if (!f.File) return false;
  f.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!f.Png) return false;
  f.Info = png_create_info_struct(f.Png);
  if (!f.Info) return false;
  png_init_io(f.Png, f.File);
  if (!WriteRows(f.Png, f.Info, rgb, width, height, perUnitAcross, perUnitDown)) return false;
  // Buffered bytes may fail to reach the disk only at the flush or the close, so both results
  // count.
  const bool flushed = std::fflush(f.File) == 0 && !std::ferror(f.File);
  const bool closed = std::fclose(f.File) == 0;
  // Keeps the destructor from closing the file a second time.
  f.File = nullptr;
  return flushed && closed;
}

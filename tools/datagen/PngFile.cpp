/*
 * Encodes 8-bit pixel rows through libpng into a newly created or overwritten file, turning
 * failures into a message and a false result.
 */
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace datagen {

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed open never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WritePngFile(const std::string& path, int width, int height, int channels,
                  const std::vector<std::uint8_t>& pixels, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    error = "cannot start libpng";
    return false;
  }
  // libpng reports errors by jumping back here with a non-zero value. The file handle was made
  // before this point, so returning still closes it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + path;
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  // Rows are tightly packed: at width 32 with 4 channels, row 2 starts at byte 256.
  for (int y = 0; y < height; ++y) png_write_row(png, pixels.data() + y * rowBytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // The closer drops fclose's result, so buffered data is forced out here, where a full disk can
  // still be reported.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace datagen

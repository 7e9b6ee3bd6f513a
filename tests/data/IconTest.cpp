// The icon files as a desktop reads them: one PNG per hicolor size, each
// exactly its folder's size, clear outside the disc and solid inside it.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "Icon.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgba;
  std::uint8_t Alpha(int x, int y) const {
    return Rgba[(static_cast<std::size_t>(y) * Width + x) * 4 + 3];
  }
};

Picture ReadPng(const fs::path& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return p;
  p.Width = static_cast<int>(image.width);
  p.Height = static_cast<int>(image.height);
  p.Rgba = std::move(pixels);
  return p;
}

TEST(Icon, EveryHicolorSizeIsWrittenAtItsSize) {
  const fs::path dir = fs::temp_directory_path() / ("zolvi-icons-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string error;
  ASSERT_TRUE(datagen::WriteIcons(dir.string(), error)) << error;
  for (const int size : datagen::IconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const Picture p = ReadPng(dir / name / "apps" / "zolvi.png");
    ASSERT_EQ(p.Width, size) << name;
    ASSERT_EQ(p.Height, size) << name;
    EXPECT_EQ(p.Rgba, datagen::PaintIcon(size)) << name;
    EXPECT_EQ(p.Alpha(0, 0), 0) << name;
    EXPECT_EQ(p.Alpha(size - 1, size - 1), 0) << name;
    EXPECT_EQ(p.Alpha(size / 2, size / 2), 255) << name;
  }
  fs::remove_all(dir);
}

TEST(Icon, UnwritableFolderGivesAClearError) {
  std::string error;
  EXPECT_FALSE(datagen::WriteIcons("/proc/no-such-folder", error));
  EXPECT_NE(error.find("/proc/no-such-folder"), std::string::npos) << error;
}

}  // namespace

/*
 * Gives each test a scratch data directory, fills it on request with a tiny module and the built
 * pictures, and runs a program on it as a child process. SetUp sets Dir first, since the other
 * fixture methods build their paths from it. The free functions check the results: order in the
 * output, pixels of recorded frames.
 */
#include "ShowFixture.h"

#include <dirent.h>
#include <png.h>

#include <cstdio>

void ShowFixture::SetUp() {
  Dir = Scratch.Path().string();
  ASSERT_FALSE(Dir.empty());
}

bool ShowFixture::AddPictures(bool withPack) {
  const std::string data = ZOLVI_BINARY_DIR "/data";
  if (!FileExists(data + "/zolvi.pm") || !FileExists(data + "/font.raw")) return false;
  DIR* d = opendir(data.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // The built module is skipped so that it cannot replace the one from AddModule.
    if (name == "." || name == ".." || name == "inzolvi.xm" || (!withPack && name == "zolvi.pm"))
      continue;
    WriteFile(Dir + "/" + name, ReadFile(data + "/" + name));
  }
  closedir(d);
  return true;
}

// A row lasts 2.5 / 255 s, about 9.8 ms, so 24 * 128 rows take about 30 s.
void ShowFixture::AddModule() { WriteTinyModule(Dir + "/inzolvi.xm", 24, 128, 1, 255); }

ProgramResult ShowFixture::Run(std::vector<std::string> args, const std::string& input,
                               const std::string& program) {
  ProgramRunOptions o;
  o.Args = {program, "--data", Dir};
  o.Args.insert(o.Args.end(), args.begin(), args.end());
  // No display, no sound card: the same on every machine.
  o.Env = {{"DISPLAY", std::nullopt},
           {"WAYLAND_DISPLAY", std::nullopt},
           {"SDL_VIDEODRIVER", "x11"},
           {"SDL_AUDIODRIVER", "dummy"}};
  // Applied last, so a test's own entry replaces a fixed one.
  for (const auto& [key, value] : Env) o.Env[key] = value;
  o.Input = input;
  o.WorkingDirectory = WorkingDirectory;
  return RunProgram(o);
}

bool Before(const std::string& text, const std::string& first, const std::string& second) {
  const std::size_t a = text.find(first), b = text.find(second);
  return a != std::string::npos && b != std::string::npos && a < b;
}

std::string PngPixels(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Must precede PNG_IMAGE_SIZE, which computes the buffer size from it.
  image.format = PNG_FORMAT_RGB;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

std::vector<std::uint8_t> PngPixel(const std::string& path, int x, int y) {
  const std::string pixels = PngPixels(path);
  // Pixel (160, 100) starts at byte (100 * 320 + 160) * 3 = 96480.
  const std::size_t at = (static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)) * 3;
  if (pixels.size() < at + 3) return {};
  return {std::uint8_t(pixels[at]), std::uint8_t(pixels[at + 1]), std::uint8_t(pixels[at + 2])};
}

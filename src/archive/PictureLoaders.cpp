/*
 * Turns 24-bit pictures into 16- or 32-bit pixels, from a pack entry or a loose file. Both paths
 * get hold of their source first, then start a progress line, convert pixel by pixel into the
 * caller's buffer and return 1. Failures go to FailToLoad, which does not return, so the code
 * after each check can rely on having its data.
 */
#include "archive/PictureLoaders.h"

#include "base/FileOperations.h"
#include "base/ProcessExit.h"
#include "base/ProgressLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The show's own line on standard output, then which picture it was and why
// on standard error.
[[noreturn]] void FailToLoad(int status, const char* name, const std::string& why) {
  std::fputs("Error loading texture\n", stdout);
  // Flushed here so that this line comes out ahead of the stderr text when both streams go to one
  // place.
  std::fflush(stdout);
  std::fprintf(stderr, "zolvi: cannot load the picture %s: %s\n", name, why.c_str());
  EndProcess(status);
}

// Why a loose file did not open, from the errno its opening left.
std::string WhyNotOpened(const char* name, int error) {
  // error is a copy of errno taken at the call, so the look at the file's kind below cannot
  // disturb it.
  if (error == ENOENT) return "there is no such file";
  const char* kind = NonRegularFileKind(name);
  if (*kind != '\0') return std::string("it is ") + kind + ", not a file";
  return std::strerror(error);
}

std::string InThePack(const CPackArchive& pack) {
  const char* file = pack.GetFileName();
  return std::string("the pack ") + (file ? file : "archive");
}

// Why a pack entry could not be had.
std::string WhyNotExtracted(const char* name, const CPackArchive& pack) {
  // A name that is found means the entry exists and Extract failed on its contents.
  if (pack.FindEntry(name) >= 0)
    return "its entry in " + InThePack(pack) + " is damaged: it cannot be read and decoded whole";
  const CPackEntryList* entries = pack.GetEntries();
  if (entries == nullptr || entries->GetCount() == 0) return InThePack(pack) + " is empty";
  return InThePack(pack) + " has no entry of that name";
}

template <typename Pixel, Pixel (*Convert)(std::uint8_t, std::uint8_t, std::uint8_t)>
int LoadLooseFile(const char* name, Pixel* destination, std::uint16_t width, std::uint16_t height) {
  FileHandle file = OpenRegularForReading(name);
  if (!file) FailToLoad(1, name, WhyNotOpened(name, errno));
  const CProgressLine line("RAW24-");

  const std::uint32_t total = std::uint32_t{width} * height;
  constexpr std::size_t BlockPixels = 4096;
  std::uint8_t block[BlockPixels * 3];
  std::uint32_t done = 0;
  std::uint32_t remaining = total;  // pixels left, the current one included
  bool shortFile = false;
  while (remaining != 0) {
    const std::size_t want = remaining < BlockPixels ? remaining : BlockPixels;
    std::size_t got = 0;
    if (!shortFile) {
      // fread counts whole 3-byte pixels, so a pixel cut off by the end of the file counts as
      // missing. After a short read nothing more is read, and the loop only fills in black.
      got = std::fread(block, 3, want, file.get());
      if (got < want) shortFile = true;
    }
    for (std::size_t i = 0; i < want; ++i, --remaining) {
      destination[done++] =
          i < got ? Convert(block[3 * i], block[3 * i + 1], block[3 * i + 2]) : Pixel{0};
      // Counted from the end: with 1500 pixels the one star comes at the 477th, when 1024 remain.
      if (remaining % 1024 == 0) line.Mark('*');
    }
  }
  file.reset();
  line.End("-end");
  if (shortFile)
    std::fprintf(stderr, "zolvi: %s: shorter than %ux%u pixels; the missing pixels are black\n",
                 name, unsigned{width}, unsigned{height});
  return 1;
}

}  // namespace

int LoadPackedPicture(const char* name, Pixel16* destination, CPackArchive& pack, int quiet,
                      std::size_t destinationPixels) {
  const ByteBuffer data = pack.Extract(name);
  if (!data) FailToLoad(255, name, WhyNotExtracted(name, pack));
  const std::int32_t size = pack.GetEntrySize(name);
  const std::size_t pixels = static_cast<std::size_t>(size) / 3;
  // Checked before the first write, because the entry's size sets the length of the loop below.
  if (pixels > destinationPixels)
    FailToLoad(255, name,
               "its entry in " + InThePack(pack) + " holds " + std::to_string(pixels) +
                   " pixels, more than the " + std::to_string(destinationPixels) +
                   " of the picture");
  const CProgressLine line("ExtractingRAW-", !quiet);
  std::int32_t remaining = size;  // bytes left, the current pixel's included
  for (std::size_t k = 0; k < pixels; ++k, remaining -= 3) {
    const std::uint8_t* rgb = data.get() + 3 * k;
    destination[k] = ToPixel16(rgb[0], rgb[1], rgb[2]);
    // remaining drops by 3, so it meets a multiple of 4096 once in 4096 pixels: 12288 bytes give
    // one star, at the first pixel.
    if (remaining % 4096 == 0) line.Mark('*');
  }
  line.End("-PM.end");
  return 1;
}

int LoadRaw24(const char* name, Pixel16* destination, std::uint16_t width, std::uint16_t height) {
  return LoadLooseFile<Pixel16, ToPixel16>(name, destination, width, height);
}

int LoadRaw24To32(const char* name, Pixel32* destination, std::uint16_t width,
                  std::uint16_t height) {
  return LoadLooseFile<Pixel32, ToPixel32>(name, destination, width, height);
}

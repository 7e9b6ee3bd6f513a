// The loading phase: opens the pack, loads every picture of the show into
// its buffer, derives the alpha channels, builds the colour and geometry
// tables and prepares the buffers that need the tables or another layout.
// Nothing is loaded or built after this.
#include "driver/scenes/Loading.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/PackArchive.h"
#include "archive/PictureLoaders.h"
#include "base/FileOperations.h"
#include "base/ProcessExit.h"
#include "driver/Buffers.h"
#include "driver/PictureSizes.h"
#include "driver/Scenes.h"
#include "effects/Compositing.h"
#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

CRGBImage WaveImage;
Pixel16* WaveBuffer = nullptr;

namespace {

// Alpha levels are read from brightness as it is, not inverted.
constexpr int BrightIsOpaque = 1;

void LoadLoosePicture(const char* fileName, Pixel16* target, PictureSize size) {
  LoadRaw24(fileName, target, static_cast<std::uint16_t>(size.Width),
            static_cast<std::uint16_t>(size.Height));
}

// The loader refuses an entry larger than the buffer it fills.
void LoadPackPicture(const char* entryName, Pixel16* target, PictureSize size) {
  LoadPackedPicture(entryName, target, ThePack, 0, static_cast<std::size_t>(size.Pixels()));
}

void DeriveAlpha(const Pixel16* picture, std::uint8_t* alpha, PictureSize size) {
  BuildAlphaChannel(picture, alpha, static_cast<std::uint16_t>(size.Width),
                    static_cast<std::uint16_t>(size.Height), BrightIsOpaque);
}

constexpr const char* PackFile = "zolvi.pm";

// The file's full name, for messages: the data directory is the current one.
std::string PathHere(const char* name) {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return name;
  return std::string(cwd) + (cwd[1] != '\0' ? "/" : "") + name;
}

// Why the pack could not be opened, for standard error.
std::string WhyThePackDidNotOpen() {
  const std::string path = PathHere(PackFile);
  const char* kind = NonRegularFileKind(PackFile);
  if (*kind != '\0') return path + " is " + kind + ", not a pack archive";
  if (access(PackFile, F_OK) != 0) return "cannot create " + path + ": " + std::strerror(errno);
  if (access(PackFile, R_OK) != 0) return "cannot read " + path + ": " + std::strerror(errno);
  return path + " is not a pack archive, or it is damaged";
}

void OpenPack() {
  if (ThePack.Open(PackFile) == 0) {
    std::fputs("krise!!!! Zolvi er ikke her...\n", stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "zolvi: %s\n", WhyThePackDidNotOpen().c_str());
    EndProcess(255);
  }
  // The pack is made when it is missing, as the show always did; its
  // pictures are then missing too, which the first of them will tell.
  if (ThePack.WasCreated() != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "zolvi: the pack %s was missing; an empty one has been created: %s\n",
                 PackFile, PathHere(PackFile).c_str());
  }
}

void LoadPictures() {
  LoadLoosePicture("t1.raw", LoadScratch, FrameSize);
  DeriveAlpha(LoadScratch, DissolveMap1, FrameSize);
  LoadLoosePicture("t2.raw", LoadScratch, FrameSize);
  DeriveAlpha(LoadScratch, DissolveMap2, FrameSize);
  LoadLoosePicture("t3.raw", LoadScratch, FrameSize);
  DeriveAlpha(LoadScratch, DissolveMap3, FrameSize);
  LoadPackPicture("godbak.RAW", LoadScratch, FrameSize);
  LoadPackPicture("Zolvia.raw", SpritePicture, SpriteSize);
  DeriveAlpha(LoadScratch, BackdropAlpha, FrameSize);
  DeriveAlpha(SpritePicture, SpriteAlpha, SpriteSize);
  // The sprite is drawn through the alpha of "Zolvia.raw" with the pixels
  // of "zolvi.raw".
  LoadPackPicture("zolvi.raw", SpritePicture, SpriteSize);
  LoadPackPicture("credits1.RAW", Credits1Picture, FrameSize);
  LoadPackPicture("credits2.RAW", Credits2Picture, FrameSize);
  LoadPackPicture("credits3.RAW", Credits3Picture, FrameSize);
  LoadPackPicture("boy.RAW", BoyPicture, FrameSize);
  LoadLoosePicture("t1.raw", LoadScratch, FrameSize);
  LoadLoosePicture("logo.raw", LogoPicture, FrameSize);
  LoadLoosePicture("logo2.raw", Logo2Picture, FrameSize);
  LoadLoosePicture("bbilde.raw", BackPicture, FrameSize);
  LoadLoosePicture("tpan.raw", PanelPicture, PanelSize);
  LoadPackPicture("start.RAW", TitlePicture, FrameSize);
  LoadPackPicture("slutt.RAW", EndPicture, FrameSize);
  LoadLoosePicture("font.raw", FontPicture, FontPictureSize);
}

// The radial blur works on a 320-wide window of the 512-wide picture: its
// left 320 columns, row by row.
void CopyWideWindow() {
  for (int row = 0; row < FrameSize.Height; ++row) {
    std::memcpy(WideWindow + row * FrameSize.Width, WidePicture + row * WidePictureSize.Width,
                FrameSize.Width * sizeof(Pixel32));
  }
}

}  // namespace

void BuildShowTables() {
  // The disc's tables are built for the texture mapped onto it, the ring's
  // for the text strip wrapped around it.
  BuildPolarTables(WaveTextureSize.Width, WaveTextureSize.Height);
  BuildRingTables(TextStripSize.Width, TextStripSize.Height);
  BuildBlurSampleTable();
  BuildShadeToBlackTable();
  BuildShadeToWhiteTable();
  BuildIntensityTable();
}

void LoadAndPrecalculate() {
  OpenPack();
  LoadPictures();
  BuildShowTables();
  AllocateLateBuffers();
  LoadRaw24To32("kvt.raw", WidePicture, static_cast<std::uint16_t>(WidePictureSize.Width),
                static_cast<std::uint16_t>(WidePictureSize.Height));
  LoadLoosePicture("blur1.RAW", WaveTexture, WaveTextureSize);
  WaveImage.Create(RGB16I, WaveTextureSize.Width, WaveTextureSize.Height);
  WaveBuffer = reinterpret_cast<Pixel16*>(WaveImage.GetData());
  CopyWideWindow();
}

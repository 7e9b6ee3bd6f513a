// The loading phase: opens the pack, loads every picture of the show into
// its buffer, derives the alpha channels, builds the colour and geometry
// tables and prepares the buffers that need the tables or another layout.
// Nothing is loaded or built after this.
#include "driver/Loading.h"

#include <cstdio>
#include <cstring>

#include "archive/PackArchive.h"
#include "archive/PictureLoaders.h"
#include "base/ProcessExit.h"
#include "driver/Buffers.h"
#include "driver/Scenes.h"
#include "effects/Compositing.h"
#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

CRGBImage WaveImage;
Pixel16* WaveBuffer = nullptr;

namespace {

// Alpha levels are read from brightness as it is, not inverted.
constexpr int BrightIsOpaque = 1;

void LoadLoosePicture(const char* fileName, Pixel16* target, int width, int height) {
  LoadRaw24(fileName, target, static_cast<std::uint16_t>(width),
            static_cast<std::uint16_t>(height));
}

// The loader refuses an entry larger than the buffer it fills.
void LoadPackPicture(const char* entryName, Pixel16* target, int width, int height) {
  LoadPackedPicture(entryName, target, ThePack, 0, static_cast<std::size_t>(width) * height);
}

void DeriveAlpha(const Pixel16* picture, std::uint8_t* alpha, int width, int height) {
  BuildAlphaChannel(picture, alpha, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), BrightIsOpaque);
}

void OpenPack() {
  if (ThePack.Open("zolvi.pm") == 0) {
    std::fputs("krise!!!! Zolvi er ikke her...\n", stdout);
    std::fflush(stdout);
    EndProcess(255);
  }
}

void LoadPictures() {
  LoadLoosePicture("t1.raw", LoadScratch, 320, 200);
  DeriveAlpha(LoadScratch, DissolveMap1, 320, 200);
  LoadLoosePicture("t2.raw", LoadScratch, 320, 200);
  DeriveAlpha(LoadScratch, DissolveMap2, 320, 200);
  LoadLoosePicture("t3.raw", LoadScratch, 320, 200);
  DeriveAlpha(LoadScratch, DissolveMap3, 320, 200);
  LoadPackPicture("godbak.RAW", LoadScratch, 320, 200);
  LoadPackPicture("Zolvia.raw", SpritePicture, 100, 70);
  DeriveAlpha(LoadScratch, BackdropAlpha, 320, 200);
  DeriveAlpha(SpritePicture, SpriteAlpha, 100, 70);
  // The sprite is drawn through the alpha of "Zolvia.raw" with the pixels
  // of "zolvi.raw".
  LoadPackPicture("zolvi.raw", SpritePicture, 100, 70);
  LoadPackPicture("credits1.RAW", Credits1Picture, 320, 200);
  LoadPackPicture("credits2.RAW", Credits2Picture, 320, 200);
  LoadPackPicture("credits3.RAW", Credits3Picture, 320, 200);
  LoadPackPicture("boy.RAW", BoyPicture, 320, 200);
  LoadLoosePicture("t1.raw", LoadScratch, 320, 200);
  LoadLoosePicture("logo.raw", LogoPicture, 320, 200);
  LoadLoosePicture("logo2.raw", Logo2Picture, 320, 200);
  LoadLoosePicture("bbilde.raw", BackPicture, 320, 200);
  LoadLoosePicture("tpan.raw", PanelPicture, 115, 200);
  LoadPackPicture("start.RAW", TitlePicture, 320, 200);
  LoadPackPicture("slutt.RAW", EndPicture, 320, 200);
  LoadLoosePicture("font.raw", FontPicture, 442, 23);
}

void BuildTables() {
  BuildPolarTables(128, 256);
  BuildRingTables(512, 32);
  BuildBlurSampleTable();
  BuildShadeToBlackTable();
  BuildShadeToWhiteTable();
  BuildIntensityTable();
}

// The radial blur works on a 320-wide window of the 512-wide picture: its
// left 320 columns, row by row.
void CopyWideWindow() {
  for (int row = 0; row < 200; ++row) {
    std::memcpy(WideWindow + row * 320, WidePicture + row * 512, 320 * sizeof(Pixel32));
  }
}

}  // namespace

void LoadAndPrecalculate() {
  OpenPack();
  LoadPictures();
  BuildTables();
  AllocateLateBuffers();
  LoadRaw24To32("kvt.raw", WidePicture, 512, 200);
  LoadRaw24("blur1.RAW", WaveTexture, 128, 256);
  WaveImage.Create(RGB16I, WaveBufferWidth, WaveBufferHeight);
  WaveBuffer = reinterpret_cast<Pixel16*>(WaveImage.GetData());
  CopyWideWindow();
}

/*
 * Turns the painters' canvases into named byte buffers and writes them out. MakePictures builds
 * the whole list in memory first, so a font that cannot be opened stops the run before any picture
 * is written. WriteDataSet then saves the loose entries, collects the others for the pack, adds
 * the song and, on request, the contact sheet. The first failure ends the run with a message in
 * error; files written up to then stay on disk.
 */
#include "DataSet.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "ContactSheet.h"
#include "FontStrip.h"
#include "PackWriter.h"
#include "Pictures.h"
#include "Song.h"
#include "TextSetter.h"
#include "driver/PictureSizes.h"

namespace datagen {

namespace {

DataFile Loose(const std::string& name, const Canvas& c, bool dither = true) {
  return DataFile{name, c.Width, c.Height, false, false, ToRaw24(c, dither)};
}

// Dithers without a choice, unlike Loose, so a picture that needs exact values cannot go through
// here as it stands.
DataFile Packed(const std::string& name, const Canvas& c, bool compressed) {
  return DataFile{name, c.Width, c.Height, true, compressed, ToRaw24(c, true)};
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// Stops at the first font that does not open and keeps that setter's message; the setters after it
// are then left unopened.
bool Fonts::Open(const std::string& dir) {
  struct Want {
    CTextSetter* Setter;
    const char* File;
  } wants[] = {{&Sans, "DejaVuSans.ttf"},
               {&SansBold, "DejaVuSans-Bold.ttf"},
               {&Serif, "DejaVuSerif.ttf"},
               {&SerifBold, "DejaVuSerif-Bold.ttf"},
               {&MonoBold, "DejaVuSansMono-Bold.ttf"}};
  for (const Want& w : wants) {
    if (!w.Setter->Open(dir + "/" + w.File)) {
      Error = w.Setter->Error();
      return false;
    }
  }
  return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Closes the file on the early returns below. Opening with "wb" empties an existing file, so a
  // failed write leaves a partial one behind.
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  // An empty vector may have a null data pointer, so fwrite is skipped and an empty file results.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    return false;
  // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
  // release() hands the file over, which keeps the deleter from closing it a second time.
  return std::fclose(f.release()) == 0;
}

// Appends to out without clearing it, so the caller should pass an empty list.
bool MakePictures(const std::string& fontDir, std::vector<DataFile>& out, std::string& error,
                  const Progress& progress) {
  Fonts fonts;
  if (!fonts.Open(fontDir.empty() ? DefaultFontDir() : fontDir)) {
    error = fonts.Error;
    return false;
  }
  auto say = [&](const std::string& what) {
    // Progress may be an empty function, and calling one throws std::bad_function_call.
    if (progress) progress("painting " + what);
  };
  // In the order the show meets them.
  say("dissolve maps");
  out.push_back(Loose("t1.raw", PaintRadialMap()));
  out.push_back(Loose("t2.raw", PaintDiagonalMap()));
  out.push_back(Loose("t3.raw", PaintCellMap()));
  say("disc texture, title and sprite");
  // No dither on the disc texture: its black must stay exactly black.
  out.push_back(Loose("blur1.RAW", PaintDiscTexture(), false));
  out.push_back(Packed("start.RAW", PaintTitle(fonts), true));
  out.push_back(Packed("Zolvia.raw", PaintSpriteMask(), false));
  out.push_back(Packed("zolvi.raw", PaintSpriteColours(), true));
  say("credits");
  for (int page = 1; page <= 3; ++page) {
    out.push_back(
        Packed("credits" + std::to_string(page) + ".RAW", PaintCredits(fonts, page), true));
  }
  say("boy picture and scroll font");
  out.push_back(Packed("boy.RAW", PaintBoy(), true));
  // The font strip comes as finished bytes, not as a canvas, so it skips ToRaw24 and takes its
  // size from FontPictureSize; the two must agree.
  out.push_back(DataFile{"font.raw", FontPictureSize.Width, FontPictureSize.Height, false, false,
                         PaintFontStrip(fonts.SansBold)});
  say("wide picture and panel");
  out.push_back(Loose("kvt.raw", PaintWide()));
  out.push_back(Loose("tpan.raw", PaintPanel(fonts)));
  say("logos, back picture, end picture and backdrop");
  out.push_back(Loose("logo.raw", PaintLogo(fonts)));
  out.push_back(Loose("logo2.raw", PaintLogo2(fonts)));
  out.push_back(Loose("bbilde.raw", PaintBackPicture()));
  out.push_back(Packed("slutt.RAW", PaintEnd(fonts), true));
  out.push_back(Packed("godbak.RAW", PaintBackdrop(), true));
  return true;
}

bool WriteDataSet(const DataSetOptions& options, std::string& error, const Progress& progress) {
  std::error_code ec;
  // With an error code this reports failure without throwing, and a folder that already exists is
  // no error.
  std::filesystem::create_directories(options.OutDir, ec);
  if (ec) {
    error = "cannot create the folder " + options.OutDir + ": " + ec.message();
    return false;
  }
  // Settled here because the contact sheet builds a font path from it too.
  const std::string fontDir = options.FontDir.empty() ? DefaultFontDir() : options.FontDir;
  std::vector<DataFile> pictures;
  if (!MakePictures(fontDir, pictures, error, progress)) return false;
  for (const DataFile& f : pictures) {
    if (f.InPack) continue;
    const std::string path = options.OutDir + "/" + f.Name;
    if (!WriteFileBytes(path, f.Bytes)) {
      error = "cannot write " + path;
      return false;
    }
  }
  // The pack holds its entries in the order the show loads them.
  static const char* const packOrder[] = {"godbak.RAW",   "Zolvia.raw",   "zolvi.raw",
                                          "credits1.RAW", "credits2.RAW", "credits3.RAW",
                                          "boy.RAW",      "start.RAW",    "slutt.RAW"};
  // Holds pointers into pictures, so that list must not grow or shrink before the pack is written.
  // Names are compared exactly, case included: a packed picture added or renamed in MakePictures
  // needs the same change in packOrder to get into the pack.
  std::vector<const DataFile*> entries;
  for (const char* name : packOrder) {
    for (const DataFile& f : pictures) {
      if (f.InPack && f.Name == name) entries.push_back(&f);
    }
  }
  if (progress) progress("packing zolvi.pm");
  if (!WritePack(options.OutDir + "/zolvi.pm", entries, error)) return false;
  if (progress) progress("composing inzolvi.xm");
  const std::string songPath = options.OutDir + "/inzolvi.xm";
  if (!WriteFileBytes(songPath, WriteXm(ComposeSong()))) {
    error = "cannot write " + songPath;
    return false;
  }
  // Comes last and takes the full list, so packed pictures appear on the sheet next to the loose
  // ones.
  if (!options.ContactSheet.empty()) {
    if (progress) progress("writing the contact sheet " + options.ContactSheet);
    if (!WriteContactSheet(options.ContactSheet, pictures, fontDir, error)) return false;
  }
  return true;
}

}  // namespace datagen

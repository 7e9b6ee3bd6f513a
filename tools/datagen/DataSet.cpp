#include "DataSet.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "ContactSheet.h"
#include "Pictures.h"
#include "Song.h"
#include "TextSetter.h"

namespace datagen {

namespace {

DataFile Loose(const std::string& name, const Canvas& c, bool dither = true) {
  return DataFile{name, c.Width, c.Height, false, false, ToRaw24(c, dither)};
}

DataFile Packed(const std::string& name, const Canvas& c, bool compressed) {
  return DataFile{name, c.Width, c.Height, true, compressed, ToRaw24(c, true)};
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool Fonts::Open(const std::string& dir) {
  struct Want {
    TextSetter* Setter;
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
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  return std::fclose(f.release()) == 0;
}

bool MakePictures(const std::string& fontDir, std::vector<DataFile>& out, std::string& error,
                  const Progress& progress) {
  Fonts fonts;
  if (!fonts.Open(fontDir.empty() ? DefaultFontDir() : fontDir)) {
    error = fonts.Error;
    return false;
  }
  auto say = [&](const std::string& what) {
    if (progress) progress("painting " + what);
  };
  say("dissolve maps");
  out.push_back(Loose("t1.raw", PaintRadialMap()));
  out.push_back(Loose("t2.raw", PaintDiagonalMap()));
  out.push_back(Loose("t3.raw", PaintCellMap()));
  return true;
}

bool WriteDataSet(const DataSetOptions& options, std::string& error, const Progress& progress) {
  std::error_code ec;
  std::filesystem::create_directories(options.OutDir, ec);
  if (ec) {
    error = "cannot create the folder " + options.OutDir + ": " + ec.message();
    return false;
  }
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
  if (progress) progress("composing inzolvi.xm");
  const std::string songPath = options.OutDir + "/inzolvi.xm";
  if (!WriteFileBytes(songPath, WriteXm(ComposeSong()))) {
    error = "cannot write " + songPath;
    return false;
  }
  if (!options.ContactSheet.empty()) {
    if (progress) progress("writing the contact sheet " + options.ContactSheet);
    if (!WriteContactSheet(options.ContactSheet, pictures, fontDir, error)) return false;
  }
  return true;
}

}  // namespace datagen

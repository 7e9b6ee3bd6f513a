#pragma once
// The whole stand-in data set: the pictures (loose and packed) and the music.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct DataFile {
  std::string Name;  // file or pack entry name, exactly as the show asks for it
  int Width = 0;
  int Height = 0;
  bool InPack = false;
  bool Compressed = false;  // pack entries only: NEON or stored
  std::vector<std::uint8_t> Bytes;
};

using Progress = std::function<void(const std::string&)>;

// Paints every picture; false with a message when a font is missing.
bool MakePictures(const std::string& fontDir, std::vector<DataFile>& out, std::string& error,
                  const Progress& progress);

struct DataSetOptions {
  std::string OutDir = "data";
  std::string FontDir;       // empty: the default DejaVu folder
  std::string ContactSheet;  // empty: none
};

// Writes the loose pictures, "zolvi.pm" and "inzolvi.xm" into OutDir (made
// when missing), and the contact sheet when asked for.
bool WriteDataSet(const DataSetOptions& options, std::string& error, const Progress& progress);

// Writes bytes to a file whole; false when it cannot.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace datagen

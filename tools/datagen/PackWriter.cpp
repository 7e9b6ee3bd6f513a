#include "PackWriter.h"

#include <cstdio>
#include <filesystem>

#include "archive/PackArchive.h"

namespace datagen {

namespace {

// The archive records the day it was made; a fixed day keeps the generated
// pack the same byte for byte whenever it is built.
constexpr std::uint8_t FixedDate[4] = {0xEA, 0x07, 0x00, 0x01};  // 1 January 2026
constexpr long DateOffset = 12;  // Date, then Date2, in the 64-byte header

bool StampFixedDate(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return false;
  bool ok = std::fseek(f, DateOffset, SEEK_SET) == 0 && std::fwrite(FixedDate, 1, 4, f) == 4 &&
            std::fwrite(FixedDate, 1, 4, f) == 4;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

bool WritePack(const std::string& path, const std::vector<const DataFile*>& entries,
               std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove(path, ec);
  // AddFile names an entry after its file, so each picture is staged under
  // its entry name first.
  const fs::path staging = fs::path(path).parent_path() / ".pack-staging";
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  if (ec) {
    error = "cannot create " + staging.string() + ": " + ec.message();
    return false;
  }
  bool ok = true;
  {
    CPackArchive pack;
    if (!pack.Open(path.c_str())) {
      error = "cannot create the pack " + path;
      ok = false;
    }
    for (const DataFile* e : entries) {
      if (!ok) break;
      const std::string file = (staging / e->Name).string();
      if (!WriteFileBytes(file, e->Bytes) ||
          !pack.AddFile(file.c_str(), "", e->Compressed ? 1 : 0)) {
        error = "cannot add " + e->Name + " to " + path;
        ok = false;
      }
    }
    pack.Close();
  }
  // The compressor marks its progress with dots on standard output: end their line.
  std::printf("\n");
  std::fflush(stdout);
  fs::remove_all(staging, ec);
  if (ok && !StampFixedDate(path)) {
    error = "cannot finish " + path;
    ok = false;
  }
  return ok;
}

}  // namespace datagen

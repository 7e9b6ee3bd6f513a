/*
 * Gives a test a directory of its own and moves whole files between disk and byte vectors. A path
 * built with operator/ can go to WriteBytes or ReadBytesOf, while Le32 and PutLe32 read and patch
 * fields in the vector between the two. Such paths name real files only while the TempDir lives.
 */
#pragma once
// A scratch directory for one test, removed with everything in it.
#include <stdlib.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zolvi-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, hence the mutable data().
    if (!mkdtemp(pattern.data())) pattern.clear();
    Path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& name) const { return (Path / name).string(); }
  std::filesystem::path Path;
};

inline void WriteBytes(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline Bytes ReadBytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The caller keeps at + 3 inside the vector. Bytes 01 02 00 00 give 513.
inline std::int32_t Le32(const Bytes& b, std::size_t at) {
  return static_cast<std::int32_t>(std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 |
                                   std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24);
}

inline void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

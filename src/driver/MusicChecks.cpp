/*
 * Works out, in words a user can act on, what is wrong with a music file. The functions here print
 * nothing: they return a line of text, or an empty string when there is nothing to tell. Each
 * reads the file afresh into memory, then has its format named, its XM layout checked, or both.
 */
#include "driver/MusicChecks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/FileOperations.h"
#include "driver/ModuleKind.h"
#include "driver/XmSongLayout.h"

namespace {

// Enough of any module to name its kind and read an XM song's layout; the
// kit refuses larger files anyway.
constexpr std::size_t MostBytesLookedAt = 64u * 1024 * 1024;

// The file's bytes (at most MostBytesLookedAt); false with errno set when it
// cannot be read.
bool ReadHead(const char* path, std::vector<unsigned char>& bytes) {
  const FileHandle file = OpenRegularForReading(path);
  if (!file) return false;
  unsigned char block[65536];
  std::size_t got = 0;
  // The limit is tested before each block, and 64 MiB is exactly 1024 full blocks, so full reads
  // stop right at it.
  while (bytes.size() < MostBytesLookedAt &&
         (got = std::fread(block, 1, sizeof block, file.get())) > 0)
    bytes.insert(bytes.end(), block, block + got);
  return std::ferror(file.get()) == 0;
}

std::string CurrentDirectory() {
  char cwd[4096];
  // Falls back to "." when the path does not fit the buffer or cannot be found out, so the message
  // still names a place.
  return getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
}

}  // namespace

std::string NotAnXmModule(const char* path) {
  std::vector<unsigned char> bytes;
  // An unreadable file gives the same empty answer as a real XM module, so an empty result alone
  // does not prove the format.
  if (!ReadHead(path, bytes)) return {};
  return DescribeModuleIdentity(IdentifyModule(bytes.data(), bytes.size()));
}

std::string WhyTheMusicDidNotLoad(const char* path, const char* kitError, bool ownMusic) {
  const std::string name = path;
  // The checks run from the plainest reason to the vaguest, and each relies on the earlier ones
  // having passed. Only ENOENT counts as missing; another failure, such as a directory without
  // search permission, goes on to the checks below.
  if (access(path, F_OK) != 0 && errno == ENOENT)
    return ownMusic ? "there is no " + name
                    : "there is no " + name + " in " + CurrentDirectory() +
                          "; name the data directory with --data DIR";
  const char* kind = NonRegularFileKind(path);
  if (*kind != '\0') return name + " is " + kind + ", not a music file";
  std::vector<unsigned char> bytes;
  if (!ReadHead(path, bytes)) return "cannot read " + name + ": " + std::strerror(errno);
  // The user's own file may be of any format, so the XM checks below would give a wrong reason for
  // it.
  if (ownMusic)
    return name + " is not a module the player can read (" + std::string(kitError) + ")";
  const std::string notXm = DescribeModuleIdentity(IdentifyModule(bytes.data(), bytes.size()));
  if (!notXm.empty()) return name + " " + notXm;
  XmSongInfo info;
  const XmLayoutStatus status = ReadXmSongLayout(bytes.data(), bytes.size(), info);
  if (status != XmLayoutStatus::Ok)
    return name + " is a damaged XM module: " + XmLayoutProblem(status);
  return name + " is an XM module that the player cannot read (" + kitError + ")";
}

std::string DamageOfLoadedMusic(const char* path) {
  std::vector<unsigned char> bytes;
  if (!ReadHead(path, bytes)) return {};
  XmSongInfo info;
  const XmLayoutStatus status = ReadXmSongLayout(bytes.data(), bytes.size(), info);
  if (status == XmLayoutStatus::UnsupportedVersion)
    return std::string(path) + " is an old XM module: " + XmLayoutProblem(status) +
           "; it plays as the player reads it";
  // Only these two states are reported as damage; any other result, including that for a different
  // format, gives an empty string.
  if (status != XmLayoutStatus::PatternsCutShort && status != XmLayoutStatus::SamplesCutShort)
    return {};
  return std::string(path) + " is a damaged XM module: " + XmLayoutProblem(status) +
         "; it plays as far as it goes";
}

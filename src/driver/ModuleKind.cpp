/*
 * Tells a file's format by comparing its bytes with known signatures, and turns the result into
 * the end of a sentence for the user. IdentifyModule tries Impulse Tracker first, then the table
 * from top to bottom, then the ProTracker tag, and the first match wins. DescribeModuleIdentity
 * works from the resulting identity alone and needs no file data. Reads of the data come after a
 * size check, so short and empty files simply fail to match.
 */
#include "driver/ModuleKind.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// A row matches when all of Bytes stand at Offset, counted from the start of the file. The
// string_view carries its own length, so a signature may contain zero bytes, as the xz one does at
// its end.
struct Signature {
  std::size_t Offset;
  std::string_view Bytes;
  ModuleIdentity Identity;
};

constexpr ModuleIdentity Module(const char* name, const char* article = "a") {
  return {ModuleKind::OtherModule, name, article, "module"};
}
constexpr ModuleIdentity File(const char* name, const char* article, const char* noun) {
  return {ModuleKind::OtherFile, name, article, noun};
}

// Fixed signatures, each at its place in the file. Impulse Tracker and
// ProTracker are looked at apart (MPTM hides inside IT; MOD has many tags).
const Signature Signatures[] = {
    {0, "Extended Module: "sv, ModuleIdentity{ModuleKind::Xm, "XM", "an", "module"}},
    {0, "tpm."sv, Module("OpenMPT MPTM", "an")},
    {0, "MO3"sv, Module("MO3", "an")},
    {0, "MTM\x10"sv, Module("MultiTracker MTM")},
    {0, "MMD0"sv, Module("OctaMED MED", "an")},
    {0, "MMD1"sv, Module("OctaMED MED", "an")},
    {0, "MMD2"sv, Module("OctaMED MED", "an")},
    {0, "MMD3"sv, Module("OctaMED MED", "an")},
    {0, "MAS_UTrack_V00"sv, Module("UltraTracker ULT", "an")},
    {0, "FAR\xFE"sv, Module("Farandole FAR")},
    {0, "DBM0"sv, Module("DigiBooster Pro DBM")},
    {0, "OKTASONG"sv, Module("Oktalyzer OKT", "an")},
    {0, "DMDL"sv, Module("Digitrakker MDL")},
    {0, "DDMF"sv, Module("X-Tracker DMF", "an")},
    {0, "GDM\xFE"sv, Module("General DigiMusic GDM")},
    {0, "PSM "sv, Module("Epic MegaGames PSM", "an")},
    {0, "PSM\xFE"sv, Module("Epic MegaGames PSM", "an")},
    {0, "AMShdr\x1A"sv, Module("Velvet Studio AMS")},
    {0, "Extreme"sv, Module("Extreme's Tracker AMS", "an")},
    {0, "DSMF"sv, Module("DSIK DSM")},
    {20, "!Scream!"sv, Module("ScreamTracker 2 STM")},
    {44, "SCRM"sv, Module("ScreamTracker 3 S3M")},
    {44, "PTMF"sv, Module("PolyTracker PTM")},
    {60, "IM10"sv, Module("Imago Orpheus IMF", "an")},
    {0, "MThd"sv, File("MIDI", "a", "file")},
    {0, "ID3"sv, File("MP3", "an", "sound file")},
    {0, "OggS"sv, File("Ogg", "an", "sound file")},
    {0, "fLaC"sv, File("FLAC", "a", "sound file")},
    {0, "PK\x03\x04"sv, File("ZIP", "a", "archive")},
    {0, "\x1F\x8B"sv, File("gzip", "a", "compressed file")},
    {0, "BZh"sv, File("bzip2", "a", "compressed file")},
    {0,
     "\xFD"
     "7zXZ\0"sv,
     File("xz", "an", "compressed file")},
    {0, "7z\xBC\xAF\x27\x1C"sv, File("7-Zip", "a", "archive")},
};

bool HasAt(const unsigned char* data, std::size_t size, std::size_t offset,
           std::string_view bytes) {
  // Compares size - offset instead of adding offset and length, since a sum could wrap round for a
  // huge offset. With size 10, offset 8 and four bytes wanted, 2 >= 4 fails and memcmp is not
  // reached.
  return size >= offset && size - offset >= bytes.size() &&
         std::memcmp(data + offset, bytes.data(), bytes.size()) == 0;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The tag at offset 1080, after the title, the 31 sample headers and the
// order table: "M.K." and its relatives, "FLT4", "6CHN", "12CH" and so on.
bool IsProTrackerTag(const unsigned char* t) {
  // Exactly four bytes are compared because the tag has no terminator in the file; the caller must
  // make sure that four bytes can be read at t.
  static const char* const Tags[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8",
                                     "CD81", "OKTA", "OCTA", "FA04", "FA06", "FA08"};
  for (const char* tag : Tags)
    if (std::memcmp(t, tag, 4) == 0) return true;
  if (IsDigit(t[0]) && std::memcmp(t + 1, "CHN", 3) == 0) return true;
  if (IsDigit(t[0]) && IsDigit(t[1]) &&
      (std::memcmp(t + 2, "CH", 2) == 0 || std::memcmp(t + 2, "CN", 2) == 0))
    return true;
  return t[0] == 'T' && t[1] == 'D' && t[2] == 'Z' && IsDigit(t[3]);
}

std::uint32_t Le32(const unsigned char* p) {
  // Each byte is widened before its shift; a plain p[3] << 24 would be done in int and could run
  // into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// OpenMPT writes its own modules as Impulse Tracker files with a tracker
// version from 0x889 to 0xFFF and, at an offset kept in the last 4 bytes,
// the marker "228" of its extra data.
bool IsMptmInsideIt(const unsigned char* data, std::size_t size) {
  constexpr std::size_t TrackerVersionAt = 0x28;
  // Makes sure both version bytes exist, which also leaves enough data for the four bytes read
  // from the end.
  if (size < TrackerVersionAt + 2 || size < 4) return false;
  // Low byte first: 0x89 followed by 0x08 gives 0x889, the lowest version accepted.
  const unsigned version = data[TrackerVersionAt] | (data[TrackerVersionAt + 1] << 8);
  if (version <= 0x888 || version > 0xFFF) return false;
  const std::uint32_t extra = Le32(data + size - 4);
  // The offset comes from the file and may point past its end, so HasAt checks it against the
  // size.
  return extra >= 0x100 && HasAt(data, size, extra, "228"sv);
}

}  // namespace

ModuleIdentity IdentifyModule(const unsigned char* data, std::size_t size) {
  if (!data || size == 0) return {ModuleKind::Empty, "", "", ""};
  // Handled before the table because one signature stands for two formats here, and only the MPTM
  // test tells them apart.
  if (HasAt(data, size, 0, "IMPM"sv))
    return IsMptmInsideIt(data, size) ? Module("OpenMPT MPTM", "an")
                                      : Module("Impulse Tracker IT", "an");
  for (const Signature& s : Signatures)
    if (HasAt(data, size, s.Offset, s.Bytes)) return s.Identity;
  constexpr std::size_t ProTrackerTagAt = 1080;
  // The tag ends at byte 1084, so a shorter file cannot be recognised as a MOD.
  if (size >= ProTrackerTagAt + 4 && IsProTrackerTag(data + ProTrackerTagAt))
    return Module("ProTracker MOD");
  // The default identity: kind Unknown with empty texts.
  return {};
}

std::string DescribeModuleIdentity(const ModuleIdentity& identity) {
  switch (identity.Kind) {
    case ModuleKind::Xm:
      // Empty text means there is nothing to object to; callers test for that.
      return {};
    case ModuleKind::Empty:
      return "is empty";
    case ModuleKind::OtherModule:
    case ModuleKind::OtherFile:
      return std::string("is ") + identity.Article + " " + identity.Name + " " + identity.Noun +
             "; the show plays XM modules";
    case ModuleKind::Unknown:
      break;
  }
  return "is not a music module (the show plays XM modules)";
}

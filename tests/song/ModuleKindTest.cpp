// Naming the kind of a music file from its signature.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModuleFixtures.h"
#include "driver/ModuleKind.h"

namespace {

using Bytes = std::vector<unsigned char>;

// `size` zero bytes with `text` written at `at`.
Bytes With(std::size_t size, std::size_t at, const std::string& text) {
  // The caller must keep at + text.size() within size, since the copy below checks nothing. A tag
  // may end on the last byte: 1080 + 4 fills a 1084-byte file exactly. The length comes from the
  // string, so no terminator is written after the text.
  Bytes b(size, 0);
  std::memcpy(b.data() + at, text.data(), text.size());
  return b;
}

// An Impulse Tracker header with the given tracker version; with `marker`,
// the last 4 bytes point at "228" as OpenMPT's own modules have it.
Bytes ImpulseTracker(unsigned trackerVersion, bool marker) {
  // 0x400 bytes leave room for the marker at 0x200 and, well apart from it, the pointer in the
  // last four bytes.
  Bytes b = With(0x400, 0, "IMPM");
  // The version is stored low byte first: 0x0891 puts 0x91 at 0x28 and 0x08 at 0x29.
  b[0x28] = static_cast<unsigned char>(trackerVersion & 0xFF);
  b[0x29] = static_cast<unsigned char>(trackerVersion >> 8);
  if (marker) {
    std::memcpy(b.data() + 0x200, "228", 3);
    // The pointer is a little-endian 32-bit offset. Its bytes become 00 02 00 00, which is 0x200,
    // where the marker was just written; the upper two are still zero from With.
    b[b.size() - 4] = 0x00;
    b[b.size() - 3] = 0x02;
  }
  return b;
}

TEST(ModuleKind, NamesEachKind) {
  struct Case {
    const char* What;
    Bytes File;
    ModuleKind Kind;
    const char* Says;
  };
  // Near misses stand beside the matches to fix the rule's limits. FLT4 in a 2000-byte file shows
  // that the tag is found by its offset from the start, not from the end, while the 1083-byte
  // file, with its tag at 1079, must stay Unknown. An MPTM needs both signs at once: version
  // 0x0214 with the marker and version 0x0891 without it are both still Impulse Tracker.
  const Case cases[] = {
      {"XM", With(100, 0, "Extended Module: zolvi"), ModuleKind::Xm, ""},
      {"XM spelt otherwise", With(100, 0, "Extended module: zolvi"), ModuleKind::Unknown,
       "is not a music module (the show plays XM modules)"},
      {"M.K.", With(1084, 1080, "M.K."), ModuleKind::OtherModule,
       "is a ProTracker MOD module; the show plays XM modules"},
      {"M!K!", With(1084, 1080, "M!K!"), ModuleKind::OtherModule,
       "is a ProTracker MOD module; the show plays XM modules"},
      {"FLT4", With(2000, 1080, "FLT4"), ModuleKind::OtherModule,
       "is a ProTracker MOD module; the show plays XM modules"},
      {"4CHN", With(1084, 1080, "4CHN"), ModuleKind::OtherModule,
       "is a ProTracker MOD module; the show plays XM modules"},
      {"6CHN", With(1084, 1080, "6CHN"), ModuleKind::OtherModule,
       "is a ProTracker MOD module; the show plays XM modules"},
      {"8CHN", With(1084, 1080, "8CHN"), ModuleKind::OtherModule,
       "is a ProTracker MOD module; the show plays XM modules"},
      {"12CH", With(1084, 1080, "12CH"), ModuleKind::OtherModule,
       "is a ProTracker MOD module; the show plays XM modules"},
      {"a MOD tag one byte short of the file", With(1083, 1079, "M.K."), ModuleKind::Unknown,
       "is not a music module (the show plays XM modules)"},
      {"xCHN needs its digit", With(1084, 1080, "xCHN"), ModuleKind::Unknown,
       "is not a music module (the show plays XM modules)"},
      {"S3M", With(96, 44, "SCRM"), ModuleKind::OtherModule,
       "is a ScreamTracker 3 S3M module; the show plays XM modules"},
      {"IT", ImpulseTracker(0x0214, false), ModuleKind::OtherModule,
       "is an Impulse Tracker IT module; the show plays XM modules"},
      {"IT with a stray marker", ImpulseTracker(0x0214, true), ModuleKind::OtherModule,
       "is an Impulse Tracker IT module; the show plays XM modules"},
      {"MPTM", ImpulseTracker(0x0891, true), ModuleKind::OtherModule,
       "is an OpenMPT MPTM module; the show plays XM modules"},
      {"MPTM's version without the marker", ImpulseTracker(0x0891, false), ModuleKind::OtherModule,
       "is an Impulse Tracker IT module; the show plays XM modules"},
      {"old MPTM", With(64, 0, "tpm."), ModuleKind::OtherModule,
       "is an OpenMPT MPTM module; the show plays XM modules"},
      {"MO3", With(64, 0, "MO3\x05"), ModuleKind::OtherModule,
       "is an MO3 module; the show plays XM modules"},
      {"MED", With(64, 0, "MMD1"), ModuleKind::OtherModule,
       "is an OctaMED MED module; the show plays XM modules"},
      {"MTM", With(64, 0, std::string("MTM\x10", 4)), ModuleKind::OtherModule,
       "is a MultiTracker MTM module; the show plays XM modules"},
      {"STM", With(64, 20, "!Scream!"), ModuleKind::OtherModule,
       "is a ScreamTracker 2 STM module; the show plays XM modules"},
      {"ZIP", With(64, 0, std::string("PK\x03\x04", 4)), ModuleKind::OtherFile,
       "is a ZIP archive; the show plays XM modules"},
      {"gzip", With(64, 0, "\x1F\x8B"), ModuleKind::OtherFile,
       "is a gzip compressed file; the show plays XM modules"},
      {"MP3", With(64, 0, "ID3"), ModuleKind::OtherFile,
       "is an MP3 sound file; the show plays XM modules"},
      {"MIDI", With(64, 0, "MThd"), ModuleKind::OtherFile,
       "is a MIDI file; the show plays XM modules"},
      {"text", With(64, 0, "hello, world\n"), ModuleKind::Unknown,
       "is not a music module (the show plays XM modules)"},
      {"one byte", Bytes{'E'}, ModuleKind::Unknown,
       "is not a music module (the show plays XM modules)"},
      {"nothing", Bytes{}, ModuleKind::Empty, "is empty"},
  };
  for (const Case& c : cases) {
    const ModuleIdentity id = IdentifyModule(c.File.data(), c.File.size());
    // Kind and wording are checked apart, because many kinds of file share OtherModule or
    // OtherFile and only the sentence tells them from one another.
    EXPECT_EQ(id.Kind, c.Kind) << c.What;
    EXPECT_EQ(DescribeModuleIdentity(id), c.Says) << c.What;
  }
  // An empty vector's data() may or may not be null, so the "nothing" case above does not settle
  // what a null pointer does; this call does.
  EXPECT_EQ(IdentifyModule(nullptr, 0).Kind, ModuleKind::Empty);
}

TEST(ModuleKind, NamesTheFixtures) {
  for (const ModuleFixture& f : ModuleFixtures())
    EXPECT_EQ(IdentifyModule(f.Bytes.data(), f.Bytes.size()).Kind, f.Kind) << f.Name;
  // The name ends in .xm but the bytes are a ProTracker module, and IdentifyModule is given only
  // the bytes, so the extension cannot sway it. The fixture is kept in a local so that data() and
  // size() come from the same vector.
  const ModuleFixture mod = ModuleFixtureNamed("protracker.xm");
  EXPECT_STREQ(IdentifyModule(mod.Bytes.data(), mod.Bytes.size()).Name, "ProTracker MOD");
}

}  // namespace

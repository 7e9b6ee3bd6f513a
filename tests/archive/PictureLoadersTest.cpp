/*
 * Checks the conversion of RGB triples to 16-bit and 32-bit pixels, and the loaders that fill a
 * caller's buffer from a loose raw file or from an entry of a pack. Inputs are written into a
 * fresh temporary directory, and expected pixels are mostly computed from the same bytes with
 * ToPixel16 and ToPixel32, which the first test pins to fixed values. Loads that must end the
 * process run in a child whose standard error joins its standard output, so that exit status and
 * message can be compared exactly.
 */
#include "archive/PictureLoaders.h"

#include "ArchiveBytes.h"
#include "base/ProcessExit.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::string Stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

// Three bytes a pixel, each cut to its low eight bits: pixel 300 gives 44, 1 and 52 (2100 - 8 *
// 256). The first two bytes hold the index itself, so no two of the first 65536 pixels are alike
// and a shifted read shows.
Bytes RgbRamp(std::size_t pixels) {
  Bytes out;
  for (std::size_t i = 0; i < pixels; ++i) {
    out.push_back(static_cast<std::uint8_t>(i));
    out.push_back(static_cast<std::uint8_t>(i >> 8));
    out.push_back(static_cast<std::uint8_t>(i * 7));
  }
  return out;
}

TEST(PictureLoaders, ConvertByTruncation) {
  EXPECT_EQ(ToPixel16(255, 0, 0), 0xF800);
  EXPECT_EQ(ToPixel16(0, 255, 0), 0x07E0);
  EXPECT_EQ(ToPixel16(0, 0, 255), 0x001F);
  EXPECT_EQ(ToPixel16(255, 255, 255), 0xFFFF);
  // Red and blue lose their low three bits and green its low two, so 7, 3, 7 is the brightest
  // input that still becomes black. Rounding to nearest would fail here.
  EXPECT_EQ(ToPixel16(7, 3, 7), 0);
  const Pixel32 p = ToPixel32(0x12, 0x34, 0x56);
  // Compared as memory, not as a number, because the byte order is the rule: blue first, then
  // green, red and a zero byte.
  std::uint8_t bytes[4];
  std::memcpy(bytes, &p, 4);
  EXPECT_EQ(bytes[0], 0x56);
  EXPECT_EQ(bytes[1], 0x34);
  EXPECT_EQ(bytes[2], 0x12);
  EXPECT_EQ(bytes[3], 0x00);
}

// Bytes that text-mode reading would mangle are read like any other.
TEST(PictureLoaders, LooseFilesReadEveryByteAsIs) {
  CTempDir dir;
  const Bytes data = {10, 13, 26, 32, 9, 255, 255, 0, 0, 0x12, 0x34, 0x56};
  WriteBytes(dir / "p.raw", data);
  const ChildResult r = RunInChild([&] {
    Pixel16 p16[4] = {};
    Pixel32 p32[4] = {};
    // The twelve bytes are four pixels, read once as 4x1 and once as 2x2; only the product of the
    // sides matters to the result.
    LoadRaw24((dir / "p.raw").c_str(), p16, 4, 1);
    LoadRaw24To32((dir / "p.raw").c_str(), p32, 2, 2);
    for (int i = 0; i < 4; ++i) std::printf(" %04x/%08x", p16[i], p32[i]);
    return 0;
  });
  EXPECT_EQ(r.Status, 0);
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "RAW24--end\nRAW24--end\n %04x/%08x %04x/%08x %04x/%08x %04x/%08x",
                ToPixel16(10, 13, 26), ToPixel32(10, 13, 26), ToPixel16(32, 9, 255),
                ToPixel32(32, 9, 255), ToPixel16(255, 0, 0), ToPixel32(255, 0, 0),
                ToPixel16(0x12, 0x34, 0x56), ToPixel32(0x12, 0x34, 0x56));
  EXPECT_EQ(r.Output, expected);
}

TEST(PictureLoaders, LooseFileProgressLinesHaveTheirStarCounts) {
  CTempDir dir;
  // The star count is width * height / 1024 rounded down: 442 x 23 is 10166 pixels and gives 9
  // stars, not 10, and 3 x 1 gives none.
  const struct {
    int width, height, stars;
    bool wide;
  } cases[] = {{320, 200, 62, false}, {115, 200, 22, false}, {442, 23, 9, false},
               {512, 200, 100, true}, {128, 256, 32, false}, {3, 1, 0, false}};
  for (const auto& c : cases) {
    const std::size_t pixels = static_cast<std::size_t>(c.width * c.height);
    const Bytes data = RgbRamp(pixels);
    WriteBytes(dir / "pic.raw", data);
    // The last pixel's three bytes. Comparing only this pixel is enough to notice a loader that
    // stops early or drifts by a byte on the way.
    const std::uint8_t* last = &data[3 * pixels - 3];
    const ChildResult r = RunInChild([&] {
      const std::string path = dir / "pic.raw";
      const char* name = path.c_str();
      const auto w = static_cast<std::uint16_t>(c.width);
      const auto h = static_cast<std::uint16_t>(c.height);
      unsigned lastPixel;
      if (c.wide) {
        std::vector<Pixel32> p(pixels);
        LoadRaw24To32(name, p.data(), w, h);
        lastPixel = p.back();
      } else {
        std::vector<Pixel16> p(pixels);
        LoadRaw24(name, p.data(), w, h);
        lastPixel = p.back();
      }
      std::printf("%x", lastPixel);
      return 0;
    });
    char lastText[16];
    std::snprintf(
        lastText, sizeof lastText, "%x",
        c.wide ? ToPixel32(last[0], last[1], last[2]) : ToPixel16(last[0], last[1], last[2]));
    EXPECT_EQ(r.Output, "RAW24-" + Stars(c.stars) + "-end\n" + lastText)
        << c.width << "x" << c.height;
  }
}

TEST(PictureLoaders, AShortLooseFileLeavesTheRestBlackAndSaysSo) {
  CTempDir dir;
  WriteBytes(dir / "short.raw", {255, 255, 255, 255, 0, 0, 7});  // two pixels and a byte
  // Filled with a value that is neither black nor in the file, so the zeros expected below must
  // have been written by the loader.
  std::vector<Pixel16> pixels(5, 0x1234);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  LoadRaw24((dir / "short.raw").c_str(), pixels.data(), 5, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "RAW24--end\n");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("zolvi: " + (dir / "short.raw") +
                                                        ": shorter than 5x1 pixels"),
            std::string::npos);
  EXPECT_EQ(pixels, (std::vector<Pixel16>{0xFFFF, 0xF800, 0, 0, 0}));
}

// The console line of the show, then on standard error which picture and
// why (here both on the one output, in the order written).
std::string WhyLine(const std::string& name, const std::string& why) {
  return "Error loading texture\nzolvi: cannot load the picture " + name + ": " + why + "\n";
}

TEST(PictureLoaders, AMissingLooseFileEndsTheProcessWithStatus1) {
  CTempDir dir;
  const std::string name = dir / "nope.raw";
  const ChildResult r = RunInChild([&] {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    // The hook's text has to come after the message and before the end of the process, which shows
    // that the loader leaves through the exit path that runs the hook.
    SetProcessExitHook([] { std::fputs("[hook]", stdout); });
    Pixel16 p[4];
    LoadRaw24(name.c_str(), p, 2, 2);
    return 0;
  });
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Output, WhyLine(name, "there is no such file") + "[hook]");
}

// A directory, a pipe or a device under a picture's name is no picture:
// reading it would give a black picture, wait for a writer for ever, or
// never end.
TEST(PictureLoaders, ALooseNameThatIsNoRegularFileEndsTheProcessWithStatus1) {
  CTempDir dir;
  std::filesystem::create_directory(dir / "folder.raw");
  ASSERT_EQ(mkfifo((dir / "pipe.raw").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "device.raw");
  const std::pair<const char*, const char*> cases[] = {
      {"folder.raw", "a directory"}, {"pipe.raw", "a named pipe"}, {"device.raw", "a device"}};
  for (const auto& [name, kind] : cases) {
    const std::string path = dir / name;
    const ChildResult r = RunInChild([&] {
      // A loader that opened the pipe or read the device would never return; SIGALRM then ends the
      // child after ten seconds, and the status check fails instead of the test run hanging.
      alarm(10);
      dup2(STDOUT_FILENO, STDERR_FILENO);
      Pixel16 p[4];
      LoadRaw24(path.c_str(), p, 2, 2);
      return 0;
    });
    EXPECT_EQ(r.Status, 1) << name;
    EXPECT_EQ(r.Output, WhyLine(path, std::string("it is ") + kind + ", not a file")) << name;
  }
}

// Gives each test a new pack with three entries: a compressed picture of 64000 pixels, one whose 8
// bytes are two pixels and two bytes over, and a stored one of 1000 pixels that is too big for a
// 999-pixel buffer.
class PackedPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Pack.Open((Dir / "pics.pm").c_str()), 1);
    Add("full.RAW", RgbRamp(64000), 1);
    Add("odd.RAW", {255, 0, 0, 0, 255, 0, 9, 9}, 0);
    Add("huge.RAW", RgbRamp(1000), 0);
  }
  void Add(const char* name, const Bytes& data, int compress) {
    WriteBytes(Dir / name, data);
    // Adding prints to standard output; the text is captured and dropped to keep it out of the
    // test log.
    testing::internal::CaptureStdout();
    ASSERT_EQ(Pack.AddFile((Dir / name).c_str(), "", compress), 1);
    testing::internal::GetCapturedStdout();
  }
  // Members are destroyed in reverse order, so Pack goes first, while the directory holding its
  // file is still there.
  CTempDir Dir;
  CPackArchive Pack;
};

TEST_F(PackedPictureTest, ProgressLineAndPixels) {
  std::vector<Pixel16> frame(64000);
  testing::internal::CaptureStdout();
  LoadPackedPicture("full.RAW", frame.data(), Pack, 0, frame.size());
  // Packed pictures get one star for each 4096 whole pixels, not 1024 as loose ones do: 64000 /
  // 4096 is 15.6, hence 15.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ExtractingRAW-" + Stars(15) + "-PM.end\n");
  const Bytes data = RgbRamp(64000);
  for (std::size_t k : {0u, 1u, 4095u, 63999u})
    EXPECT_EQ(frame[k], ToPixel16(data[3 * k], data[3 * k + 1], data[3 * k + 2])) << k;

  testing::internal::CaptureStdout();
  // The 1 in the fourth argument silences the progress line that the 0 above let through.
  LoadPackedPicture("full.RAW", frame.data(), Pack, 1, frame.size());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PackedPictureTest, BytesThatMakeNoWholePixelAreIgnored) {
  std::vector<Pixel16> pixels(4, 0x1234);
  testing::internal::CaptureStdout();
  LoadPackedPicture("odd.RAW", pixels.data(), Pack, 0, pixels.size());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ExtractingRAW--PM.end\n");
  // Red and green come from the first six bytes and the two 9s are dropped. Unlike a short loose
  // file, a short entry leaves the rest of the buffer as it was, here 0x1234.
  EXPECT_EQ(pixels, (std::vector<Pixel16>{0xF800, 0x07E0, 0x1234, 0x1234}));
}

TEST_F(PackedPictureTest, MissingOrOversizedEntriesEndTheProcessWithStatus255) {
  const std::string pack = "the pack " + (Dir / "pics.pm");
  const std::pair<const char*, std::string> cases[] = {
      {"missing.RAW", pack + " has no entry of that name"},
      {"full.raw", pack + " has no entry of that name"},  // names match with case
      {"huge.RAW", "its entry in " + pack + " holds 1000 pixels, more than the 999 of the picture"},
  };
  for (const auto& [name, why] : cases) {
    const ChildResult r = RunInChild([&] {
      dup2(STDOUT_FILENO, STDERR_FILENO);
      // One pixel fewer than huge.RAW holds. The buffer size passed to the loader is the limit,
      // and an entry above it ends the process instead of being cut to fit.
      std::vector<Pixel16> pixels(999);
      LoadPackedPicture(name, pixels.data(), Pack, 0, pixels.size());
      return 0;
    });
    EXPECT_EQ(r.Status, 255) << name;
    EXPECT_EQ(r.Output, WhyLine(name, why)) << name;
  }
}

TEST_F(PackedPictureTest, AnEmptyOrDamagedPackSaysSo) {
  // The last entry's compressed stream, damaged at its end.
  Add("bad.RAW", RgbRamp(5000), 1);
  // Closed before its file is changed underneath it and opened again afterwards. Only the last 40
  // bytes change, which belong to the entry added last, so the pack still opens.
  Pack.Close();
  const std::string path = Dir / "pics.pm";
  Bytes file = ReadBytesOf(path);
  for (std::size_t i = file.size() - 40; i < file.size(); ++i) file[i] = 0xFF;
  WriteBytes(path, file);
  ASSERT_EQ(Pack.Open(path.c_str()), 1);
  ASSERT_EQ(Pack.Extract("bad.RAW"), nullptr);
  CPackArchive empty;
  // Opening a name that does not exist yet succeeds and gives a pack without entries, which the
  // loader reports differently from a missing entry.
  ASSERT_EQ(empty.Open((Dir / "empty.pm").c_str()), 1);

  const std::pair<CPackArchive*, std::string> cases[] = {
      {&Pack, "its entry in the pack " + path + " is damaged: it cannot be read and decoded whole"},
      {&empty, "the pack " + (Dir / "empty.pm") + " is empty"},
  };
  for (const auto& [pack, why] : cases) {
    const ChildResult r = RunInChild([&] {
      dup2(STDOUT_FILENO, STDERR_FILENO);
      std::vector<Pixel16> pixels(5000);
      LoadPackedPicture("bad.RAW", pixels.data(), *pack, 0, pixels.size());
      return 0;
    });
    EXPECT_EQ(r.Status, 255) << why;
    EXPECT_EQ(r.Output, WhyLine("bad.RAW", why));
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeBackend.h"
#include "base/Sha256.h"
#include "display/Display.h"
#include "display/FrameHash.h"
#include "display/FrameHashBackend.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

// The frame is hashed as 16-bit little-endian words: the digest is that of
// the byte string built by hand here, on any machine.
TEST(FrameHash, PixelsAsLittleEndianWords) {
  std::vector<Pixel16> frame(FramePixels);
  for (int i = 0; i < FramePixels; ++i) frame[i] = static_cast<Pixel16>(i * 40503u);
  std::vector<unsigned char> bytes;
  for (Pixel16 p : frame) {
    bytes.push_back(static_cast<unsigned char>(p & 0xFF));
    bytes.push_back(static_cast<unsigned char>(p >> 8));
  }
  EXPECT_EQ(FrameHash(frame.data()), Sha256Hex(bytes.data(), bytes.size()));

  // A black frame: 128,000 zero bytes.
  std::vector<Pixel16> black(FramePixels, 0);
  const std::vector<unsigned char> zeros(FrameBytes, 0);
  EXPECT_EQ(FrameHash(black.data()), Sha256Hex(zeros.data(), zeros.size()));
  EXPECT_EQ(FrameHash(black.data()),
            "eec19bc6af0b3b6dfb97a08782c65f4bb3c3203e789a015d2008b0d689ad08be");
  EXPECT_NE(FrameHash(black.data()), FrameHash(frame.data()));
}

// Through the display, as a recording runs: one fingerprint per refresh
// that ends (a wait), and one for the refresh running when the screen
// closes; a refresh without a new present showed the frame before.
TEST(FrameHashBackend, OneLinePerRecordedRefreshWrittenWhenTheScreenCloses) {
  CTempDir dir{"hashes"};
  const std::string path = dir / "hashes.txt";
  auto fake = std::make_unique<CFakeBackend>();
  fake->Virtual = true;
  CFakeBackend* inner = fake.get();
  CFrameHashBackend hashes(std::move(fake), path);
  SetDisplayBackend(&hashes);
  SetPresentPacing(true);
  Pixel16* screen = SetVesaMode(320, 200, 16);
  ASSERT_EQ(screen, inner->Picture.data());

  std::vector<std::vector<Pixel16>> frames;
  for (Pixel16 colour : {0x1234, 0xF800, 0x07E0}) frames.emplace_back(FramePixels, colour);
  const std::vector<Pixel16> black(FramePixels, 0);
  WaitForRetrace();                                  // refresh 0: black
  CopyPixels16(frames[0].data(), screen, 320, 200);  // in refresh 1
  WaitForRetrace();                                  // refresh 1: frame 0
  WaitForRetrace();                                  // refresh 2: frame 0 again
  CopyPixels16(frames[1].data(), screen, 320, 200);  // in refresh 3
  CopyPixels16(frames[2].data(), screen, 320, 200);  // waits: refresh 3 shows frame 1
  EXPECT_FALSE(FileExists(path));
  RestoreTextMode(screen);  // refresh 4: frame 2
  SetDisplayBackend(nullptr);
  EXPECT_TRUE(inner->Closed);
  EXPECT_TRUE(hashes.Succeeded());

  const std::string expected = FrameHash(black.data()) + "\n" + FrameHash(frames[0].data()) + "\n" +
                               FrameHash(frames[0].data()) + "\n" + FrameHash(frames[1].data()) +
                               "\n" + FrameHash(frames[2].data()) + "\n";
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(hashes.Lines(), expected);
  EXPECT_EQ(inner->Refreshes, 4u);
}

TEST(FrameHashBackend, AListThatCannotBeWrittenFails) {
  CTempDir dir{"hashes"};
  auto fake = std::make_unique<CFakeBackend>();
  fake->Virtual = true;
  CFrameHashBackend hashes(std::move(fake), dir / "gone/hashes.txt");
  ASSERT_NE(hashes.OpenScreen(), nullptr);
  hashes.WaitForRefresh();
  hashes.CloseScreen();
  EXPECT_FALSE(hashes.Succeeded());
}

TEST(FrameHashBackend, TargetsAreCheckedBeforeTheRun) {
  CTempDir dir{"hashes"};
  std::string error;
  EXPECT_TRUE(CheckFrameHashTarget(dir / "hashes.txt", error)) << error;
  EXPECT_TRUE(CheckFrameHashTarget("hashes.txt", error)) << error;
  const struct {
    std::string Path;
    const char* Says;
  } bad[] = {
      {dir / "no/hashes.txt", "for the frame hashes does not exist"},
      {dir.Path().string(), "is a directory"},
      {dir.Path().string() + "/", "needs a file name"},
  };
  for (const auto& b : bad) {
    error.clear();
    EXPECT_FALSE(CheckFrameHashTarget(b.Path, error)) << b.Path;
    EXPECT_NE(error.find(b.Says), std::string::npos) << error;
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeBackend.h"
#include "display/ColourWidening.h"
#include "display/Display.h"
#include "display/ModeSearch.h"
#include "display/RefreshClock.h"

namespace {

constexpr std::uint32_t Lfb = 0xE0000000;

struct ModeSearchCase {
  const char* What;
  std::vector<DisplayModeInfo> Modes;
  bool MappingFails;
  int Width, Height, Bits;
  bool Found;
  std::vector<std::uint16_t> Mapped;  // modes the search tried to map
  std::uint16_t ModeNumber;           // the mode number to switch to, 0 for none
};

class ModeSearch : public testing::TestWithParam<ModeSearchCase> {};

TEST_P(ModeSearch, FollowsTheListRules) {
  const ModeSearchCase& c = GetParam();
  std::vector<Pixel16> picture(FramePixels);
  std::vector<std::uint16_t> mapped;
  const ModeChoice choice =
      SearchModeList(c.Modes, c.Width, c.Height, c.Bits, [&](const DisplayModeInfo& mode) {
        mapped.push_back(mode.Number);
        return c.MappingFails ? nullptr : picture.data();
      });
  EXPECT_EQ(choice.Screen, c.Found ? picture.data() : nullptr);
  EXPECT_EQ(mapped, c.Mapped);
  EXPECT_EQ(choice.ModeNumber, c.ModeNumber);
}

INSTANTIATE_TEST_SUITE_P(
    MadeUpLists, ModeSearch,
    testing::Values(ModeSearchCase{"first of two matching modes wins",
                                   {{0x110, 640, 480, 1, 16, Lfb},
                                    {0x10E, 320, 200, 1, 16, Lfb},
                                    {0x120, 320, 200, 1, 16, Lfb}},
                                   false,
                                   320,
                                   200,
                                   16,
                                   true,
                                   {0x10E},
                                   0x410E},
                    ModeSearchCase{"no linear frame buffer is skipped",
                                   {{0x10E, 320, 200, 1, 16, 0}, {0x120, 320, 200, 1, 16, Lfb}},
                                   false,
                                   320,
                                   200,
                                   16,
                                   true,
                                   {0x120},
                                   0x4120},
                    ModeSearchCase{"failed mapping gives null, later modes untried",
                                   {{0x10E, 320, 200, 1, 16, Lfb}, {0x120, 320, 200, 1, 16, Lfb}},
                                   true,
                                   320,
                                   200,
                                   16,
                                   false,
                                   {0x10E},
                                   0},
                    ModeSearchCase{"15 bits never match 16",
                                   {{0x10D, 320, 200, 1, 15, Lfb}},
                                   false,
                                   320,
                                   200,
                                   16,
                                   false,
                                   {},
                                   0},
                    ModeSearchCase{"planar modes are skipped",
                                   {{0x10E, 320, 200, 4, 16, Lfb}, {0x121, 320, 200, 1, 16, Lfb}},
                                   false,
                                   320,
                                   200,
                                   16,
                                   true,
                                   {0x121},
                                   0x4121},
                    ModeSearchCase{"sizes compare as 16-bit values",
                                   {{0x10E, 320, 200, 1, 16, Lfb}},
                                   false,
                                   320 + 65536,
                                   200 + 65536,
                                   16 + 65536,
                                   true,
                                   {0x10E},
                                   0x410E},
                    ModeSearchCase{"bits per pixel compare as 16 bits with the 8-bit field",
                                   {{0x10E, 320, 200, 1, 16, Lfb}},
                                   false,
                                   320,
                                   200,
                                   16 + 256,
                                   false,
                                   {},
                                   0},
                    ModeSearchCase{"0xFFFF ends the list",
                                   {{0x110, 640, 480, 1, 16, Lfb},
                                    {0xFFFF, 320, 200, 1, 16, Lfb},
                                    {0x10E, 320, 200, 1, 16, Lfb}},
                                   false,
                                   320,
                                   200,
                                   16,
                                   false,
                                   {},
                                   0},
                    ModeSearchCase{"empty list gives null", {}, false, 320, 200, 16, false, {}, 0}),
    [](const testing::TestParamInfo<ModeSearchCase>& caseInfo) {
      return "case" + std::to_string(caseInfo.index);
    });

// The back end is asked for its picture only for the show's own request;
// one without a display gives null, and nothing is presented or closed.
TEST(SetVesaMode, OpensTheBackEndsPictureOnlyFor320x200At16Bits) {
  struct Request {
    int Width, Height, Bits;
    bool Opens;
  };
  const Request requests[] = {
      {320, 200, 16, true},        {320 + 65536, 200, 16 + 65536, true},
      {320, 200, 15, false},       {320, 200, 32, false},
      {640, 480, 16, false},       {320, 240, 16, false},
      {320, 200, 16 + 256, false},
  };
  for (const Request& r : requests) {
    CFakeBackend fake;
    SetDisplayBackend(&fake);
    Pixel16* screen = SetVesaMode(r.Width, r.Height, r.Bits);
    EXPECT_EQ(screen != nullptr, r.Opens) << r.Width << "x" << r.Height << "x" << r.Bits;
    EXPECT_EQ(fake.Opened, r.Opens ? 1 : 0);
    RestoreTextMode(screen);
    EXPECT_EQ(fake.Closed, r.Opens);
  }
  CFakeBackend none;
  none.NoDisplay = true;
  SetDisplayBackend(&none);
  EXPECT_EQ(SetVesaMode(320, 200, 16), nullptr);
  WaitForRetrace();
  EXPECT_EQ(KeyPending(), 0);
  RestoreTextMode(nullptr);
  EXPECT_EQ(none.Refreshes, 0u);
  EXPECT_FALSE(none.Closed);
  SetDisplayBackend(nullptr);
  EXPECT_EQ(SetVesaMode(320, 200, 16), nullptr);
}

TEST(CopyPixels16, CopiesOneRunWithoutStrideAndNothingForZero) {
  std::vector<Pixel16> source(64), destination(64, 0xAAAA);
  for (int i = 0; i < 64; ++i) source[i] = static_cast<Pixel16>(i + 1);
  CopyPixels16(source.data(), destination.data(), 0, 200);
  CopyPixels16(source.data(), destination.data(), 320, 0);
  CopyPixels16(source.data(), destination.data(), 65536, 5);  // width 0 as a 16-bit value
  EXPECT_EQ(destination, std::vector<Pixel16>(64, 0xAAAA));
  CopyPixels16(source.data(), destination.data(), 3, 5);  // 15 pixels in a row
  for (int i = 0; i < 64; ++i) EXPECT_EQ(destination[i], i < 15 ? source[i] : 0xAAAA) << i;
}

// Presents onto the Screen: paced frames never come twice within a refresh;
// in virtual time every present without a wait takes a refresh, paced or not.
struct PacingCase {
  bool Paced;
  bool Virtual;
  int WaitsForThreePresents;
};

class Pacing : public testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, PresentsWithoutARetraceWaitTakeARefreshEach) {
  CFakeBackend fake;
  fake.Virtual = GetParam().Virtual;
  std::vector<std::string> log;
  fake.Log = &log;
  SetDisplayBackend(&fake);
  SetPresentPacing(GetParam().Paced);
  Pixel16* screen = SetVesaMode(320, 200, 16);
  ASSERT_NE(screen, nullptr);
  std::vector<Pixel16> frame(FramePixels, 0x1234);
  for (int i = 0; i < 3; ++i) CopyPixels16(frame.data(), screen, 320, 200);
  EXPECT_EQ(fake.Shown, 3);
  EXPECT_EQ(static_cast<int>(fake.Refreshes), GetParam().WaitsForThreePresents);
  EXPECT_EQ(screen, fake.Picture.data());
  EXPECT_EQ(fake.Picture[FramePixels - 1], 0x1234);
  // A wait of the show's own between presents is enough.
  log.clear();
  WaitForRetrace();
  CopyPixels16(frame.data(), screen, 320, 200);
  EXPECT_EQ(log, (std::vector<std::string>{"wait", "show"}));
  RestoreTextMode(screen);
  EXPECT_TRUE(fake.Closed);
  SetPresentPacing(true);
  SetDisplayBackend(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, Pacing,
                         testing::Values(PacingCase{true, false, 2}, PacingCase{false, false, 0},
                                         PacingCase{true, true, 2}, PacingCase{false, true, 2}));

TEST(RefreshClock, StartsAreAbsoluteAndARetraceInProgressWaitsForTheNext) {
  // 70 Hz: periods of 14285714.28... ns, each start computed from the epoch.
  EXPECT_EQ(RefreshStartNs(0, 70000), 0);
  EXPECT_EQ(RefreshStartNs(1, 70000), 14285714);
  EXPECT_EQ(RefreshStartNs(7, 70000), 100000000);
  EXPECT_EQ(RefreshStartNs(70u * 3600 * 24 * 400, 70000), 3600LL * 24 * 400 * 1000000000);
  EXPECT_EQ(RefreshIndexAt(14285713, 70000), 0u);
  EXPECT_EQ(RefreshIndexAt(14285714, 70000), 1u);  // at the very start of refresh 1
  EXPECT_EQ(RefreshIndexAt(100000000, 70000), 7u);
  EXPECT_EQ(RefreshIndexAt(99999999, 70000), 6u);
  EXPECT_EQ(RefreshIndexAt(-5, 70000), 0u);
  EXPECT_EQ(RefreshIndexAt(1000000000, 59940), 59u);
  // The wait goes to the start after the running refresh: from the very
  // start of refresh 1 it is refresh 2.
  EXPECT_EQ(RefreshIndexAt(RefreshStartNs(1, 70000), 70000) + 1, 2u);
}

TEST(ColourWidening, ReplicatesBitsAndDecodesBackToTheSamePixel) {
  EXPECT_EQ(WidenPixel16(0x0000).Red, 0);
  const WideColour white = WidenPixel16(0xFFFF);
  EXPECT_EQ(white.Red, 255);
  EXPECT_EQ(white.Green, 255);
  EXPECT_EQ(white.Blue, 255);
  const WideColour c = WidenPixel16(static_cast<Pixel16>((16 << 11) | (32 << 5) | 1));
  EXPECT_EQ(c.Red, 0x84);    // 10000 -> 10000100
  EXPECT_EQ(c.Green, 0x82);  // 100000 -> 10000010
  EXPECT_EQ(c.Blue, 0x08);   // 00001 -> 00001000
  for (unsigned p = 0; p < 65536; ++p) {
    const WideColour w = WidenPixel16(static_cast<Pixel16>(p));
    const unsigned back = ((w.Red >> 3) << 11) | ((w.Green >> 2) << 5) | (w.Blue >> 3);
    ASSERT_EQ(back, p);
  }
  const Pixel16 two[2] = {0xF800, 0x001F};
  std::uint8_t rgb[6];
  std::uint32_t xrgb[2];
  WidenToRgb24(two, 2, rgb);
  WidenToXrgb32(two, 2, xrgb);
  EXPECT_EQ(std::vector<std::uint8_t>(rgb, rgb + 6),
            (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 255}));
  EXPECT_EQ(xrgb[0], 0xFF0000u);
  EXPECT_EQ(xrgb[1], 0x0000FFu);
}

}  // namespace

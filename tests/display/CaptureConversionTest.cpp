#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "display/FrameQueue.h"
#include "display/Yuv420.h"

namespace {

std::vector<std::uint8_t> YuvOfPlainFrame(Pixel16 colour) {
  std::vector<Pixel16> frame(FramePixels, colour);
  std::vector<std::uint8_t> yuv(Yuv420Bytes);
  ConvertToYuv420(frame.data(), yuv.data());
  return {yuv[0], yuv[FramePixels - 1], yuv[FramePixels], yuv[FramePixels + FramePixels / 4]};
}

TEST(Yuv420, StudioRangeBt601) {
  EXPECT_EQ(YuvOfPlainFrame(0x0000), (std::vector<std::uint8_t>{16, 16, 128, 128}));
  EXPECT_EQ(YuvOfPlainFrame(0xFFFF), (std::vector<std::uint8_t>{235, 235, 128, 128}));
  EXPECT_EQ(YuvOfPlainFrame(0xF800), (std::vector<std::uint8_t>{82, 82, 90, 240}));
  EXPECT_EQ(YuvOfPlainFrame(0x001F), (std::vector<std::uint8_t>{41, 41, 240, 110}));
}

TEST(Yuv420, ChromaIsTheMeanOfEachTwoByTwoBlock) {
  std::vector<Pixel16> frame(FramePixels, 0x0000);
  frame[0] = frame[1] = 0xFFFF;  // half the first block white: a grey mean, no colour
  std::vector<std::uint8_t> yuv(Yuv420Bytes);
  ConvertToYuv420(frame.data(), yuv.data());
  EXPECT_EQ(yuv[0], 235);
  EXPECT_EQ(yuv[ScreenWidth], 16);
  EXPECT_EQ(yuv[FramePixels], 128);
  EXPECT_EQ(yuv[FramePixels + FramePixels / 4], 128);
}

TEST(FrameQueue, WritesEveryFrameInOrderAndStopsAfterAFailure) {
  std::vector<std::uint64_t> seen;
  {
    CFrameQueue queue([&](const CFrameQueue::Frame& f, std::uint64_t n) {
      seen.push_back(n * 1000 + f[0]);
      return true;
    });
    auto frame = std::make_unique<CFrameQueue::Frame>();
    for (Pixel16 i = 0; i < 50; ++i) {
      (*frame)[0] = i;
      ASSERT_TRUE(queue.Push(*frame));
    }
    EXPECT_TRUE(queue.Finish());
  }
  ASSERT_EQ(seen.size(), 50u);
  for (std::uint64_t i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i * 1000 + i);

  std::atomic<int> writes{0};
  CFrameQueue failing([&](const CFrameQueue::Frame&, std::uint64_t n) {
    ++writes;
    return n < 3;
  });
  auto frame = std::make_unique<CFrameQueue::Frame>();
  int accepted = 0;
  for (int i = 0; i < 100; ++i) accepted += failing.Push(*frame) ? 1 : 0;
  EXPECT_FALSE(failing.Finish());
  EXPECT_EQ(writes.load(), 4);
  EXPECT_LT(accepted, 100);
}

}  // namespace

#include "XmFixture.h"
#include "driver/sound/ChunkRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// With rows of exactly 5760 frames (speed 6, 125 BPM at 48 kHz), the row
// heard at every frame is known; the position looked up behind a renderer
// that works in device-sized buffers is off by at most one marker chunk.
TEST(ChunkRenderer, HeardPositionIsWithinOneChunkOfTheRowHeard) {
  std::vector<unsigned char> bytes = BuildXmFixture();
  std::unique_ptr<CModulePlayer> player;
  ASSERT_EQ(CModulePlayer::Load(bytes.data(), bytes.size(), player), 0);
  player->Start(0, true);
  CChunkRenderer renderer(48000);
  PlayPosition p;
  EXPECT_FALSE(renderer.HeardPosition(0, p));
  renderer.SetPlayer(player.get());
  std::vector<std::int16_t> buffer(2 * 512);
  long long worst = 0, heard = 0;
  for (long long rendered = 0; rendered < 20LL * 48000; rendered += 512) {
    renderer.Render(buffer.data(), 512);
    for (; heard < rendered; heard += 11) {
      ASSERT_TRUE(renderer.HeardPosition(heard, p));
      long long start = (p.Order * 128LL + p.Row) * 5760;
      long long error = heard < start           ? start - heard
                        : heard >= start + 5760 ? heard - start - 5759
                                                : 0;
      worst = std::max(worst, error);
    }
  }
  EXPECT_LE(worst, CChunkRenderer::ChunkFrames);
  EXPECT_GT(heard, 19LL * 48000);
  renderer.SetPlayer(nullptr);
  EXPECT_FALSE(renderer.HeardPosition(heard, p));
}

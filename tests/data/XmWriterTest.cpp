// The XM writer's byte layout, checked at the places players rely on.
#include <gtest/gtest.h>

#include <cstring>

#include "XmWriter.h"

namespace {

using datagen::XmCell;
using datagen::XmModule;
using datagen::XmPattern;

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(XmWriter, PacksCellsByTheirFieldsAndKeepsFullCellsPlain) {
  XmPattern p(1, 4);
  p.At(0, 1) = XmCell{49, 1, 0, 0, 0};           // note and instrument
  p.At(0, 2) = XmCell{49, 2, 0x50, 0x0F, 0x03};  // all five fields
  p.At(0, 3) = XmCell{0, 0, 0, 0x0C, 0};         // effect type 0x0C with parameter 0
  const std::vector<std::uint8_t> packed = datagen::PackPatternData(p);
  const std::vector<std::uint8_t> want = {0x80, 0x83, 49, 1, 49, 2, 0x50, 0x0F, 0x03, 0x88, 0x0C};
  EXPECT_EQ(packed, want);
}

TEST(XmWriter, WritesHeaderPatternAndDeltaCodedSample) {
  XmModule m;
  m.Name = "test";
  m.Channels = 2;
  m.Speed = 3;
  m.Tempo = 123;
  m.Orders = {0, 0};
  m.Patterns.emplace_back(64, 2);
  datagen::XmInstrument ins;
  ins.Name = "square";
  ins.Sample.Data = {100, -100, 32767, -32768};
  ins.Sample.LoopLength = 4;
  ins.VolumeEnvelope = {{0, 64}, {10, 32}};
  ins.VolumeSustain = 1;
  m.Instruments.push_back(ins);
  const std::vector<std::uint8_t> b = datagen::WriteXm(m);

  ASSERT_GE(b.size(), 60u + 276u);
  EXPECT_EQ(0, std::memcmp(b.data(), "Extended Module: test", 21));
  EXPECT_EQ(0x1A, b[37]);
  EXPECT_EQ(0x0104, U16At(b, 58));
  EXPECT_EQ(276u, U32At(b, 60));
  EXPECT_EQ(2, U16At(b, 64));  // song length
  EXPECT_EQ(2, U16At(b, 68));  // channels
  EXPECT_EQ(1, U16At(b, 70));  // patterns
  EXPECT_EQ(1, U16At(b, 72));  // instruments
  EXPECT_EQ(1, U16At(b, 74));  // linear frequencies
  EXPECT_EQ(3, U16At(b, 76));
  EXPECT_EQ(123, U16At(b, 78));

  const std::size_t pattern = 60 + 276;
  EXPECT_EQ(9u, U32At(b, pattern));
  EXPECT_EQ(64, U16At(b, pattern + 5));
  EXPECT_EQ(128, U16At(b, pattern + 7));  // an empty cell packs into one byte

  const std::size_t instrument = pattern + 9 + 128;
  EXPECT_EQ(263u, U32At(b, instrument));
  EXPECT_EQ(1, U16At(b, instrument + 27));
  EXPECT_EQ(2, b[instrument + 225]);  // envelope points
  EXPECT_EQ(3, b[instrument + 233]);  // envelope on, with sustain
  const std::size_t sample = instrument + 263;
  EXPECT_EQ(8u, U32At(b, sample));      // length in bytes
  EXPECT_EQ(8u, U32At(b, sample + 8));  // loop length in bytes
  EXPECT_EQ(0x11, b[sample + 14]);      // forward loop, 16-bit
  const std::size_t data = sample + 40;
  ASSERT_EQ(b.size(), data + 8);
  // Differences: 100, -200, 32867 and -65535, each modulo 2^16.
  EXPECT_EQ(100, U16At(b, data));
  EXPECT_EQ(static_cast<std::uint16_t>(-200), U16At(b, data + 2));
  EXPECT_EQ(static_cast<std::uint16_t>(32867), U16At(b, data + 4));
  EXPECT_EQ(1, U16At(b, data + 6));
}

}  // namespace

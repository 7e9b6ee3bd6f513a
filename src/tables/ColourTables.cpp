// Builders of the shade and intensity tables. Each entry is the pack of three
// independent channel results, so every builder first works out the small
// per-channel table (value x level) and then fills the big table from it in
// the order of its colours.
#include "tables/ColourTables.h"

#include <array>

#include "base/ProgressLine.h"

Pixel16 ShadeToWhiteTable[ColourCount][LevelCount];
Pixel16 ShadeToBlackTable[ColourCount][LevelCount];
Pixel16 IntensityTable[ColourCount][LevelCount];

namespace {

constexpr int RedMax = 31;
constexpr int GreenMax = 63;
constexpr int BlueMax = 31;

// Result of one channel for every value 0..63 and level 0..63.
using ChannelTable = std::array<std::array<std::uint16_t, LevelCount>, 64>;

constexpr Pixel16 Pack(int red, int green, int blue) {
  return static_cast<Pixel16>(red * 2048 + green * 32 + blue);
}

// Fills `table` with pack(red(R), green(G), blue(B)) per level, colours in
// the order red, green, blue (which is the order of their codes), printing a
// mark on `line` after each red value.
void FillByChannels(Pixel16 (&table)[ColourCount][LevelCount], const ChannelTable& red,
                    const ChannelTable& green, const ChannelTable& blue,
                    const CProgressLine& line) {
  for (int r = 0; r <= RedMax; ++r) {
    for (int g = 0; g <= GreenMax; ++g) {
      for (int b = 0; b <= BlueMax; ++b) {
        Pixel16* entry = table[Pack(r, g, b)];
        for (int level = 0; level < LevelCount; ++level)
          entry[level] =
              static_cast<Pixel16>((red[r][level] << 11) | (green[g][level] << 5) | blue[b][level]);
      }
    }
    line.Mark('.');
  }
}

template <typename Rule>
ChannelTable MakeChannel(int maximum, Rule rule) {
  ChannelTable channel{};
  for (int v = 0; v <= maximum; ++v)
    for (int level = 0; level < LevelCount; ++level)
      channel[v][level] = static_cast<std::uint16_t>(rule(v, maximum, level));
  return channel;
}

// Level 63 keeps the colour, level 0 is white.
int TowardsWhite(int v, int maximum, int level) { return v + (maximum - v) * (63 - level) / 63; }

// Level 0 keeps the colour, level 63 is black. Multiplying by this double
// (1/63 rounded up in its last bit) and truncating gives the exact floor.
int TowardsBlack(int v, int, int level) {
  return static_cast<int>(static_cast<double>(v * (63 - level)) * 0.015873015873015876);
}

// Levels 0..31 scale the channel from black up; 32..63 go from about the
// colour up to white. Red and blue measure their distance to white from 32,
// green from 63, so level 32 is slightly lighter than the colour.
int Intensity(int v, int maximum, int level) {
  if (level <= 31) return v * level / 31;
  const int k = 63 - level;
  const int distance = (maximum == GreenMax ? 63 : 32) - v;
  return (maximum - distance * k / 32) & maximum;
}

}  // namespace

void BuildShadeToWhiteTable() {
  const CProgressLine line("Shading-");
  FillByChannels(ShadeToWhiteTable, MakeChannel(RedMax, TowardsWhite),
                 MakeChannel(GreenMax, TowardsWhite), MakeChannel(BlueMax, TowardsWhite), line);
  line.End("-done");
}

void BuildShadeToBlackTable() {
  const CProgressLine line("Shading-");
  FillByChannels(ShadeToBlackTable, MakeChannel(RedMax, TowardsBlack),
                 MakeChannel(GreenMax, TowardsBlack), MakeChannel(BlueMax, TowardsBlack), line);
  line.End("-done");
}

void BuildIntensityTable() {
  // Colours in code order with a mark every 2048 colours: the same walk
  // as the shade tables.
  const CProgressLine line("Intensity-");
  FillByChannels(IntensityTable, MakeChannel(RedMax, Intensity), MakeChannel(GreenMax, Intensity),
                 MakeChannel(BlueMax, Intensity), line);
  line.End("-done");
}

#pragma once
// A writer for Extended Module (XM) files: header, packed patterns, and
// instruments with one 16-bit delta-coded sample each.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr std::uint8_t XmKeyOff = 97;

// Volume column byte that sets a volume of 0..64.
constexpr std::uint8_t XmVolume(int v) {
  return static_cast<std::uint8_t>(0x10 + (v < 0 ? 0 : (v > 64 ? 64 : v)));
}

struct XmCell {
  std::uint8_t Note = 0;        // 0 none, 1 = C-0 .. 96 = B-7, 97 key off
  std::uint8_t Instrument = 0;  // 0 none, else 1-based
  std::uint8_t Volume = 0;      // volume column, 0 none
  std::uint8_t Effect = 0;
  std::uint8_t Param = 0;
};

struct XmPattern {
  int Rows = 0;
  int Channels = 0;
  std::vector<XmCell> Cells;  // row by row, channel by channel

  XmPattern(int rows, int channels);
  XmCell& At(int row, int channel);
  const XmCell& At(int row, int channel) const;
};

struct XmEnvelopePoint {
  std::uint16_t Tick = 0;
  std::uint16_t Value = 0;  // 0..64
};

struct XmSample {
  std::string Name;
  std::vector<std::int16_t> Data;
  std::uint32_t LoopStart = 0;   // in sample frames
  std::uint32_t LoopLength = 0;  // 0: no loop
  bool PingPong = false;
  std::uint8_t Volume = 64;
  std::int8_t Finetune = 0;
  std::uint8_t Panning = 128;
  std::int8_t RelativeNote = 0;
};

struct XmInstrument {
  std::string Name;
  std::vector<XmEnvelopePoint> VolumeEnvelope;  // empty: no envelope; at most 12 points
  int VolumeSustain = -1;                       // point index, or -1
  std::uint16_t Fadeout = 0;
  std::uint8_t VibratoType = 0, VibratoSweep = 0, VibratoDepth = 0, VibratoRate = 0;
  XmSample Sample;
};

struct XmModule {
  std::string Name;
  std::string Tracker = "zolvi datagen";
  int Channels = 8;
  int Speed = 6;    // ticks per row
  int Tempo = 125;  // beats per minute
  int Restart = 0;
  std::vector<std::uint8_t> Orders;
  std::vector<XmPattern> Patterns;
  std::vector<XmInstrument> Instruments;
};

// The packed form of one pattern's cells.
std::vector<std::uint8_t> PackPatternData(const XmPattern& pattern);
// The whole file.
std::vector<std::uint8_t> WriteXm(const XmModule& module);

}  // namespace datagen

#include "XmFixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {
void Put8(std::vector<unsigned char>& b, int v) { b.push_back(static_cast<unsigned char>(v)); }
void Put16(std::vector<unsigned char>& b, int v) {
  Put8(b, v & 0xff);
  Put8(b, (v >> 8) & 0xff);
}
void Put32(std::vector<unsigned char>& b, std::uint32_t v) {
  Put16(b, static_cast<int>(v & 0xffff));
  Put16(b, static_cast<int>(v >> 16));
}
void PutText(std::vector<unsigned char>& b, const char* text, std::size_t width) {
  std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < width; ++i) Put8(b, i < n ? text[i] : 0);
}
void PutZeros(std::vector<unsigned char>& b, std::size_t n) { b.insert(b.end(), n, 0); }

constexpr int Channels = 2;
constexpr int SampleFrames = 32;

void PutPattern(std::vector<unsigned char>& b, int index, const XmFixtureOptions& o) {
  std::vector<unsigned char> data;
  for (int row = 0; row < o.Rows; ++row) {
    for (int ch = 0; ch < Channels; ++ch) {
      if (ch == 0 && row % o.NoteEvery == 0) {
        Put8(data, 0x80 | 0x01 | 0x02);                         // note and instrument follow
        Put8(data, 37 + (index * 5 + row / o.NoteEvery) % 24);  // C-4 and up
        Put8(data, 1);
      } else {
        Put8(data, 0x80);  // empty
      }
    }
  }
  Put32(b, 9);  // pattern header length
  Put8(b, 0);   // packing type
  Put16(b, o.Rows);
  Put16(b, static_cast<int>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
}

void PutInstrument(std::vector<unsigned char>& b) {
  Put32(b, 263);  // instrument header size
  PutText(b, "square", 22);
  Put8(b, 0);                  // type
  Put16(b, 1);                 // one sample
  Put32(b, 40);                // sample header size
  PutZeros(b, 96);             // every note plays sample 0
  PutZeros(b, 48 + 48);        // envelopes
  PutZeros(b, 2 + 3 + 3 + 2);  // point counts, sustain and loops, types: off
  PutZeros(b, 4);              // vibrato
  Put16(b, 0);                 // fadeout
  PutZeros(b, 22);             // reserved, up to the 263 bytes of the header
  // Sample header: an 8-bit square wave, looped forward.
  Put32(b, SampleFrames);
  Put32(b, 0);
  Put32(b, SampleFrames);
  Put8(b, 48);   // volume
  Put8(b, 0);    // finetune
  Put8(b, 1);    // forward loop, 8-bit
  Put8(b, 128);  // panning
  Put8(b, 0);    // relative note
  Put8(b, 0);
  PutText(b, "square", 22);
  // Sample data, delta coded.
  int previous = 0;
  for (int i = 0; i < SampleFrames; ++i) {
    int value = i < SampleFrames / 2 ? 60 : -60;
    Put8(b, (value - previous) & 0xff);
    previous = value;
  }
}
}  // namespace

std::vector<unsigned char> BuildXmFixture(const XmFixtureOptions& o) {
  std::vector<unsigned char> b;
  PutText(b, "Extended Module: ", 17);
  PutText(b, "fixture", 20);
  Put8(b, 0x1a);
  PutText(b, "zolvi tests", 20);
  Put16(b, 0x0104);
  Put32(b, 276);  // header size from here: 20 bytes of fields and the order table
  Put16(b, static_cast<int>(o.Orders.size()));
  Put16(b, o.Restart);
  Put16(b, Channels);
  Put16(b, o.Patterns);
  Put16(b, 1);  // instruments
  Put16(b, 1);  // linear frequency table
  Put16(b, o.Speed);
  Put16(b, o.Bpm);
  for (int i = 0; i < 256; ++i) Put8(b, i < static_cast<int>(o.Orders.size()) ? o.Orders[i] : 0);
  for (int p = 0; p < o.Patterns; ++p) PutPattern(b, p, o);
  PutInstrument(b);
  return b;
}

std::vector<unsigned char> BuildModFixture(const ModFixtureOptions& o) {
  // Big-endian words, as the Amiga wrote them.
  const auto put16be = [](std::vector<unsigned char>& b, int v) {
    Put8(b, (v >> 8) & 0xff);
    Put8(b, v & 0xff);
  };
  constexpr int ModChannels = 4;
  constexpr int SampleBytes = 32;
  std::vector<unsigned char> b;
  PutText(b, "zolvi tests", 20);
  // Sample 1: a looped square wave; samples 2 to 31 empty.
  PutText(b, "square", 22);
  put16be(b, SampleBytes / 2);  // length in words
  Put8(b, 0);                   // finetune
  Put8(b, 48);                  // volume
  put16be(b, 0);                // loop start
  put16be(b, SampleBytes / 2);  // loop length
  PutZeros(b, 30 * 30);
  Put8(b, static_cast<int>(o.Orders.size()));
  Put8(b, 127);  // the restart byte, as ProTracker writes it
  for (int i = 0; i < 128; ++i) Put8(b, i < static_cast<int>(o.Orders.size()) ? o.Orders[i] : 0);
  PutText(b, "M.K.", 4);
  // The period of C-2 and the notes up from it.
  const int periods[] = {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226};
  for (int p = 0; p < o.Patterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int ch = 0; ch < ModChannels; ++ch) {
        int period = 0, sample = 0, effect = 0, param = 0;
        if (ch == 0 && row % o.NoteEvery == 0) {
          period = periods[(p * 5 + row / o.NoteEvery) % 12];
          sample = 1;
        }
        if (row == 0 && ch == 1) effect = 0xF, param = o.Speed;
        if (row == 0 && ch == 2) effect = 0xF, param = o.Bpm;
        if (row == 63 && ch == 3 && p == o.JumpPattern) effect = 0xB, param = o.JumpTo;
        Put8(b, (sample & 0xF0) | ((period >> 8) & 0x0F));
        Put8(b, period & 0xFF);
        Put8(b, ((sample & 0x0F) << 4) | effect);
        Put8(b, param);
      }
    }
  }
  for (int i = 0; i < SampleBytes; ++i) Put8(b, i < SampleBytes / 2 ? 60 : 0xC4);
  return b;
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string ScratchDirectory(const std::string& name) {
  auto dir = std::filesystem::path(ZOLVI_BINARY_DIR) / "tests" / "scratch" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

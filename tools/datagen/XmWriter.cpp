/*
 * Turns a module held in memory into the bytes of an XM file. WriteXm emits the song header and
 * order table, then each pattern packed by PackPatternData, then each instrument followed by its
 * sample. Everything is appended to one CByteSink in file order, so the sequence of calls is the
 * file layout, and the sizes declared in headers must match what is written after them.
 */
#include "XmWriter.h"

namespace datagen {

namespace {

// Numbers go out low byte first by shifting, whatever the host's byte order: 0x0104 becomes 04 01.
class CByteSink {
 public:
  std::vector<std::uint8_t> Bytes;
  void U8(int v) { Bytes.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
  void U16(std::uint32_t v) {
    U8(static_cast<int>(v));
    U8(static_cast<int>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // A fixed-size text field, padded with the given byte.
  void Text(const std::string& s, std::size_t size, std::uint8_t pad = 0) {
    // Longer strings are cut at the field size, and no terminator is added.
    for (std::size_t i = 0; i < size; ++i)
      U8(i < s.size() ? static_cast<unsigned char>(s[i]) : pad);
  }
  void Zeros(std::size_t n) { Bytes.insert(Bytes.end(), n, 0); }
};

// The instrument fields through the reserved bytes add up to exactly 263, so the closing padding
// is empty. Fields beyond that would make its unsigned length wrap.
constexpr std::uint32_t InstrumentHeaderSize = 263;
constexpr std::uint32_t SampleHeaderSize = 40;

void WriteInstrument(CByteSink& out, const XmInstrument& ins) {
  const std::size_t start = out.Bytes.size();
  out.U32(InstrumentHeaderSize);
  out.Text(ins.Name, 22);
  out.U8(0);   // type
  out.U16(1);  // one sample
  out.U32(SampleHeaderSize);
  out.Zeros(96);  // every note plays sample 0
  // The file has 12 fixed slots of tick and value. Unused ones are zero, and points past the
  // twelfth are dropped.
  for (int i = 0; i < 12; ++i) {
    const bool used = i < static_cast<int>(ins.VolumeEnvelope.size());
    out.U16(used ? ins.VolumeEnvelope[static_cast<std::size_t>(i)].Tick : 0);
    out.U16(used ? ins.VolumeEnvelope[static_cast<std::size_t>(i)].Value : 0);
  }
  out.Zeros(48);  // panning envelope, unused
  const int points =
      static_cast<int>(ins.VolumeEnvelope.size() > 12 ? 12 : ins.VolumeEnvelope.size());
  out.U8(points);
  out.U8(0);
  out.U8(ins.VolumeSustain < 0 ? 0 : ins.VolumeSustain);
  out.U8(0);     // volume loop start
  out.U8(0);     // volume loop end
  out.Zeros(3);  // panning sustain and loop
  // Bit 1 turns the envelope on and bit 2 its sustain point. A sustain of -1 is stored as point 0
  // above, so only bit 2 tells the two apart. Four points with sustain 3 give type 3.
  int volumeType = points > 0 ? 1 : 0;
  if (points > 0 && ins.VolumeSustain >= 0) volumeType |= 2;
  out.U8(volumeType);
  out.U8(0);  // panning envelope off
  out.U8(ins.VibratoType);
  out.U8(ins.VibratoSweep);
  out.U8(ins.VibratoDepth);
  out.U8(ins.VibratoRate);
  out.U16(ins.Fadeout);
  out.Zeros(2 + 20);  // reserved
  // The header is padded to the size it declares.
  out.Zeros(start + InstrumentHeaderSize - out.Bytes.size());

  const XmSample& s = ins.Sample;
  const std::uint32_t frames = static_cast<std::uint32_t>(s.Data.size());
  const std::uint32_t loopStart = s.LoopLength ? s.LoopStart : 0;
  const std::uint32_t loopLength = s.LoopLength;
  out.U32(frames * 2);  // lengths are in bytes
  out.U32(loopStart * 2);
  out.U32(loopLength * 2);
  out.U8(s.Volume);
  out.U8(static_cast<std::uint8_t>(s.Finetune));
  // The low bits hold the loop kind, 0 none, 1 forward, 2 ping-pong, so a forward loop gives 0x11.
  out.U8((loopLength ? (s.PingPong ? 2 : 1) : 0) | 0x10);  // 16-bit
  out.U8(s.Panning);
  out.U8(static_cast<std::uint8_t>(s.RelativeNote));
  out.U8(0);
  out.Text(s.Name, 22);
  // Sample data as differences from the previous sample, modulo 2^16.
  std::uint16_t previous = 0;
  // Unsigned arithmetic lets large steps wrap: 32767 to -32768 is stored as 1, and 100 to 40 as
  // 0xFFC4. A reader adding modulo 2^16 gets each value back. The first sample is stored whole,
  // since previous starts at 0.
  for (std::int16_t v : s.Data) {
    const std::uint16_t u = static_cast<std::uint16_t>(v);
    out.U16(static_cast<std::uint16_t>(u - previous));
    previous = u;
  }
}

}  // namespace

XmPattern::XmPattern(int rows, int channels)
    : Rows(rows), Channels(channels), Cells(static_cast<std::size_t>(rows) * channels) {}

// Cells lie row by row, and neither index is checked: in 8 channels, row 2 channel 3 is cell 19.
XmCell& XmPattern::At(int row, int channel) {
  return Cells[static_cast<std::size_t>(row) * Channels + channel];
}

const XmCell& XmPattern::At(int row, int channel) const {
  return Cells[static_cast<std::size_t>(row) * Channels + channel];
}

std::vector<std::uint8_t> PackPatternData(const XmPattern& pattern) {
  std::vector<std::uint8_t> out;
  for (const XmCell& c : pattern.Cells) {
    // A zero field counts as absent. Note 49 with instrument 1 gives mask 3 and is written as
    // 0x83, 49, 1; an empty cell is the single byte 0x80. The plain form is told apart by its
    // first byte, a note of at most 97, which leaves the top bit clear.
    const int mask = (c.Note ? 1 : 0) | (c.Instrument ? 2 : 0) | (c.Volume ? 4 : 0) |
                     (c.Effect ? 8 : 0) | (c.Param ? 16 : 0);
    if (mask == 31) {
      // All five present: the plain form is one byte shorter.
      out.insert(out.end(), {c.Note, c.Instrument, c.Volume, c.Effect, c.Param});
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(0x80 | mask));
    if (mask & 1) out.push_back(c.Note);
    if (mask & 2) out.push_back(c.Instrument);
    if (mask & 4) out.push_back(c.Volume);
    if (mask & 8) out.push_back(c.Effect);
    if (mask & 16) out.push_back(c.Param);
  }
  return out;
}

std::vector<std::uint8_t> WriteXm(const XmModule& m) {
  CByteSink out;
  out.Text("Extended Module: ", 17);
  out.Text(m.Name, 20);
  out.U8(0x1A);
  out.Text(m.Tracker, 20);
  out.U16(0x0104);
  // 4 bytes for this field, 16 for the eight numbers below and 256 for the order table, which
  // therefore limits a song to 256 orders.
  out.U32(276);  // header size from this field on
  out.U16(static_cast<std::uint32_t>(m.Orders.size()));
  out.U16(static_cast<std::uint32_t>(m.Restart));
  out.U16(static_cast<std::uint32_t>(m.Channels));
  out.U16(static_cast<std::uint32_t>(m.Patterns.size()));
  out.U16(static_cast<std::uint32_t>(m.Instruments.size()));
  out.U16(1);  // linear frequency table
  out.U16(static_cast<std::uint32_t>(m.Speed));
  out.U16(static_cast<std::uint32_t>(m.Tempo));
  for (int i = 0; i < 256; ++i)
    out.U8(i < static_cast<int>(m.Orders.size()) ? m.Orders[static_cast<std::size_t>(i)] : 0);

  for (const XmPattern& p : m.Patterns) {
    const std::vector<std::uint8_t> packed = PackPatternData(p);
    out.U32(9);  // pattern header length
    out.U8(0);   // packing type
    out.U16(static_cast<std::uint32_t>(p.Rows));
    // The packed size has 16 bits, so a pattern must pack to less than 65536 bytes. Full cells
    // take 5 each: 64 rows of 8 channels need at most 2560.
    out.U16(static_cast<std::uint32_t>(packed.size()));
    out.Bytes.insert(out.Bytes.end(), packed.begin(), packed.end());
  }
  for (const XmInstrument& ins : m.Instruments) WriteInstrument(out, ins);
  return out.Bytes;
}

}  // namespace datagen

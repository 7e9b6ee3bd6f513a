#include "archive/NeonCodec.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Codes go into the stream least significant bit first while bytes fill from
// bit 7 down. Reversing a code's bits turns that into a plain MSB-first bit
// stream, which can be written and read a whole code at a time.
constexpr std::array<std::uint16_t, 4096> MakeReverse12() {
  std::array<std::uint16_t, 4096> table{};
  for (unsigned v = 0; v < 4096; ++v) {
    unsigned r = 0;
    for (int bit = 0; bit < 12; ++bit)
      if (v & (1u << bit)) r |= 1u << (11 - bit);
    table[v] = static_cast<std::uint16_t>(r);
  }
  return table;
}
constexpr std::array<std::uint16_t, 4096> Reverse12 = MakeReverse12();

inline unsigned ReverseBits(unsigned value, int width) { return Reverse12[value] >> (12 - width); }

struct BitWriter {
  std::uint8_t* Buffer;
  std::int64_t Position;  // byte that receives the next whole byte
  std::uint64_t Pending;  // the low PendingBits bits are not yet stored
  int PendingBits;
};

inline void PutCode(BitWriter& w, int code, int width) {
  w.Pending = (w.Pending << width) | ReverseBits(static_cast<unsigned>(code), width);
  w.PendingBits += width;
  while (w.PendingBits >= 8) {
    w.PendingBits -= 8;
    w.Buffer[w.Position++] = static_cast<std::uint8_t>(w.Pending >> w.PendingBits);
  }
}

// Stores the last partial byte; the result is the stream length, which
// always includes the byte holding the next free bit.
inline std::int64_t FinishCodes(BitWriter& w) {
  w.Buffer[w.Position] =
      w.PendingBits ? static_cast<std::uint8_t>(w.Pending << (8 - w.PendingBits)) : 0;
  return w.Position + 1;
}

struct BitReader {
  const std::uint8_t* Data;
  std::int64_t Length;  // bytes
  std::int64_t BitPosition;
};

// False when the stream ends before `width` more bits.
inline bool GetCode(BitReader& r, int width, int& code) {
  if (r.BitPosition + width > r.Length * 8) return false;
  const std::int64_t at = r.BitPosition >> 3;
  const int shift = static_cast<int>(r.BitPosition & 7);
  std::uint32_t window = std::uint32_t{r.Data[at]} << 16;
  if (at + 2 < r.Length) {
    window |= std::uint32_t{r.Data[at + 1]} << 8 | r.Data[at + 2];
  } else if (at + 1 < r.Length) {
    window |= std::uint32_t{r.Data[at + 1]} << 8;
  }
  const unsigned bits = (window >> (24 - shift - width)) & ((1u << width) - 1);
  code = static_cast<int>(ReverseBits(bits, width));
  r.BitPosition += width;
  return true;
}

// The compressor finds "string of code P followed by byte b" through a hash
// of (P, b); each slot holds (P << 8 | b) << 12 | code, 0 when free (no
// string code is 0, so 0 never is a used slot).
constexpr int HashBits = 13;
constexpr int HashSlots = 1 << HashBits;

struct Dictionary {
  std::int32_t Length[NeonDictionarySize];
  std::int32_t Prefix[NeonDictionarySize];  // -1 for the single bytes
  std::uint8_t LastByte[NeonDictionarySize];
  std::int32_t Start[NeonDictionarySize];   // expander: where the string sits in the output
  std::uint32_t Slots[HashSlots];
  int NextCode;
  int Width;
  BitWriter* Writer;  // the stream being compressed, while NeonCompress runs
};

Dictionary NeonDictionary;

inline std::uint32_t SlotOf(std::uint32_t key) {
  return (key * 0x9E3779B1u) >> (32 - HashBits);
}

inline int Lookup(int prefix, std::uint8_t byte) {
  const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | byte;
  for (std::uint32_t slot = SlotOf(key);; slot = (slot + 1) & (HashSlots - 1)) {
    const std::uint32_t held = NeonDictionary.Slots[slot];
    if (held == 0) return -1;
    if ((held >> 12) == key) return static_cast<int>(held & 0xFFF);
  }
}

inline void ResetCoderState() {
  std::memset(NeonDictionary.Slots, 0, sizeof NeonDictionary.Slots);
  NeonDictionary.NextCode = NeonFirstFreeCode;
  NeonDictionary.Width = 9;
}

// Adds "string of `prefix` + `byte`" (of `length` bytes) as the next free
// code. Strings longer than NeonMaxString are never added.
inline bool AddEntry(int prefix, std::uint8_t byte, int length) {
  if (length > NeonMaxString) return false;
  Dictionary& d = NeonDictionary;
  const int code = d.NextCode;
  const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | byte;
  std::uint32_t slot = SlotOf(key);
  while (d.Slots[slot] != 0) slot = (slot + 1) & (HashSlots - 1);
  d.Slots[slot] = key << 12 | static_cast<std::uint32_t>(code);
  d.Prefix[code] = prefix;
  d.LastByte[code] = byte;
  d.Length[code] = length;
  d.NextCode = code + 1;
  switch (d.NextCode) {
    case 512: d.Width = 10; break;
    case 1024: d.Width = 11; break;
    case 2048: d.Width = 12; break;
    case NeonDictionarySize - 2:
      // Full: the clear code goes out at 12 bits and coding starts afresh.
      if (d.Writer) PutCode(*d.Writer, NeonClearCode, d.Width);
      ResetCoderState();
      break;
    default: break;
  }
  return true;
}

void StoreLength(std::uint8_t* at, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Prints the compressor's ten progress dots: one whenever
// (10 * (index + 1)) / length grows.
class ProgressDots {
 public:
  explicit ProgressDots(std::int64_t length) : Length(length) { NextIndex = IndexAfter(0); }
  void At(std::int64_t index) {
    if (index != NextIndex) return;
    std::fputc('.', stdout);
    std::fflush(stdout);
    Last = 10 * (index + 1) / Length;
    NextIndex = IndexAfter(Last);
  }

 private:
  // The first index whose tenth is above `tenth`.
  std::int64_t IndexAfter(std::int64_t tenth) const {
    if (tenth >= 10) return -1;
    return ((tenth + 1) * Length + 9) / 10 - 1;
  }
  std::int64_t Length;
  std::int64_t Last = 0;
  std::int64_t NextIndex;
};

}  // namespace

void ResetDictionary() {
  Dictionary& d = NeonDictionary;
  for (int code = 0; code < NeonDictionarySize; ++code) {
    d.Length[code] = code < 256 ? 1 : 0;
    d.Prefix[code] = -1;
    d.LastByte[code] = static_cast<std::uint8_t>(code < 256 ? code : 0);
    d.Start[code] = 0;
  }
  ResetCoderState();
}

int FindString(const std::uint8_t* s, int length) {
  if (!s || length <= 0) return -1;
  int code = s[0];
  for (int i = 1; i < length && code >= 0; ++i) code = Lookup(code, s[i]);
  return code;
}

int AddString(const std::uint8_t* s, int length) {
  if (!s || length < 2 || length > NeonMaxString) return 0;
  const int prefix = FindString(s, length - 1);
  if (prefix < 0 || Lookup(prefix, s[length - 1]) >= 0) return 0;
  return AddEntry(prefix, s[length - 1], length) ? 1 : 0;
}

int DictionaryNextCode() { return NeonDictionary.NextCode; }
int DictionaryCodeWidth() { return NeonDictionary.Width; }

ByteBuffer NeonCompress(const std::uint8_t* data, int length, int& streamLength) {
  if (length < 0 || (length > 0 && !data)) return nullptr;
  // At most 12 bits per input byte, the clear codes (one per 3836 added
  // strings at most), the first clear code, the end code, the partial byte.
  const std::int64_t maxCodes = std::int64_t{length} + length / 3000 + 4;
  const std::int64_t capacity = NeonHeaderBytes + (maxCodes * 12 + 7) / 8 + 1;
  if (capacity > std::numeric_limits<int>::max()) return nullptr;
  auto work = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity));
  std::memcpy(work.get(), "NEON", 4);
  StoreLength(work.get() + 4, length);

  BitWriter writer{work.get(), NeonHeaderBytes, 0, 0};
  ResetCoderState();
  NeonDictionary.Writer = &writer;
  PutCode(writer, NeonClearCode, NeonDictionary.Width);

  if (length > 0) {
    ProgressDots dots(length);
    dots.At(0);
    int code = data[0];  // the current match W, as its code
    int matched = 1;     // and its length
    for (int i = 1; i < length; ++i) {
      dots.At(i);
      const std::uint8_t byte = data[i];
      const int longer = Lookup(code, byte);
      if (longer >= 0) {
        code = longer;
        if (++matched > NeonMaxString - 1) std::fputs("Aiee\n", stdout);
      } else {
        PutCode(writer, code, NeonDictionary.Width);
        AddEntry(code, byte, matched + 1);
        code = byte;
        matched = 1;
      }
    }
    PutCode(writer, code, NeonDictionary.Width);
  }
  PutCode(writer, NeonEndCode, NeonDictionary.Width);
  NeonDictionary.Writer = nullptr;

  const std::int64_t total = FinishCodes(writer);
  auto stream = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(total));
  std::memcpy(stream.get(), work.get(), static_cast<std::size_t>(total));
  streamLength = static_cast<int>(total);
  return stream;
}

ByteBuffer NeonDecompress(const std::uint8_t* stream, int streamLength, int& expandedLength) {
  if (!stream || streamLength < NeonHeaderBytes || std::memcmp(stream, "NEON", 4) != 0)
    return nullptr;
  const std::int32_t expanded = static_cast<std::int32_t>(
      std::uint32_t{stream[4]} | std::uint32_t{stream[5]} << 8 |
      std::uint32_t{stream[6]} << 16 | std::uint32_t{stream[7]} << 24);
  // Each code (9 bits at least) gives at most NeonMaxString bytes, so a
  // larger expanded length cannot be real; refusing it early keeps a damaged
  // header from asking for a huge buffer.
  const std::int64_t codeBits = (std::int64_t{streamLength} - NeonHeaderBytes) * 8;
  if (expanded < 0 || expanded > codeBits / 9 * NeonMaxString) return nullptr;

  auto out = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(expanded));
  std::uint8_t* const o = out.get();
  Dictionary& d = NeonDictionary;
  BitReader reader{stream, streamLength, NeonHeaderBytes * 8};
  std::int64_t position = 0;
  std::int64_t previousStart = 0;  // where the previous code's string sits
  int previousLength = 0;
  int nextCode = NeonFirstFreeCode;
  int width = 9;

  int code = 0;
  if (!GetCode(reader, width, code) || code != NeonClearCode) return nullptr;
  for (;;) {
    if (code == NeonClearCode) {
      nextCode = NeonFirstFreeCode;
      width = 9;
      if (!GetCode(reader, width, code)) return nullptr;
      if (code == NeonEndCode) break;
      if (code > 255 || position >= expanded) return nullptr;
      previousStart = position;
      previousLength = 1;
      o[position++] = static_cast<std::uint8_t>(code);
    } else if (code == NeonEndCode) {
      break;
    } else {
      // The string the writer added one code earlier: the previous string
      // plus the first byte of this one, which follows it in the output.
      const bool adds = previousLength < NeonMaxString && nextCode < NeonDictionarySize;
      const std::int64_t start = position;
      int length;
      if (code < 256) {
        if (position >= expanded) return nullptr;
        o[position++] = static_cast<std::uint8_t>(code);
        length = 1;
      } else if (code < nextCode) {
        length = d.Length[code];
        if (position + length > expanded) return nullptr;
        std::memcpy(o + position, o + d.Start[code], static_cast<std::size_t>(length));
        position += length;
      } else if (code == nextCode && adds) {
        // Not known yet: it is the previous string plus its own first byte,
        // copied forward byte by byte as it overlaps what it writes.
        length = previousLength + 1;
        if (position + length > expanded) return nullptr;
        const std::uint8_t* from = o + previousStart;
        for (int i = 0; i < length; ++i) o[position + i] = from[i];
        position += length;
      } else {
        return nullptr;
      }
      if (adds) {
        d.Start[nextCode] = static_cast<std::int32_t>(previousStart);
        d.Length[nextCode] = previousLength + 1;
        ++nextCode;
        if (nextCode == 511) width = 10;
        else if (nextCode == 1023) width = 11;
        else if (nextCode == 2047) width = 12;
      }
      previousStart = start;
      previousLength = length;
    }
    if (!GetCode(reader, width, code)) return nullptr;
  }
  if (position != expanded) return nullptr;
  d.NextCode = nextCode;
  d.Width = width;
  expandedLength = expanded;
  return out;
}

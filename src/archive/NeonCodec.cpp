#include "archive/NeonCodec.h"

#include <array>
#include <bit>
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

// Between codes at most 7 bits are pending. Each code stores the next 8
// bytes of the stream whole (whatever follows the pending bits is zero) and
// moves on by the bytes that are now complete: no branch on the bit count,
// at the price of 8 spare bytes at the end of the buffer.
struct BitWriter {
  std::uint8_t* Buffer;
  std::int64_t Position;  // byte holding the next free bit
  std::uint64_t Pending;  // the low PendingBits bits are not yet complete bytes
  int PendingBits;        // 0..7
};

inline void PutBits(BitWriter& w, unsigned reversedCode, int width) {
  w.Pending = (w.Pending << width) | reversedCode;
  w.PendingBits += width;
  std::uint64_t word = (w.Pending << (63 - w.PendingBits)) << 1;  // first pending bit at bit 63
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(w.Buffer + w.Position, &word, sizeof word);
  w.Position += w.PendingBits >> 3;
  w.PendingBits &= 7;
}

inline void PutCode(BitWriter& w, int code, int width) {
  PutBits(w, ReverseBits(static_cast<unsigned>(code), width), width);
}

// The stream length: up to and including the byte that holds the next free
// bit (already stored, zero-padded, by the last code).
inline std::int64_t FinishCodes(const BitWriter& w) { return w.Position + 1; }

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
// string code is 0, so 0 never is a used slot). A reset frees just the
// slots that were used.
constexpr int HashBits = 16;
constexpr std::uint32_t HashMask = (1u << HashBits) - 1;
static_assert(HashBits <= 16, "used slots are kept as 16-bit numbers");

// Both directions' state. The expander needs no copies of its strings:
// every one of them already stands in its output, so it keeps where each
// starts there and how long it is.
struct Dictionary {
  std::int32_t Length[NeonDictionarySize];
  std::int32_t Start[NeonDictionarySize];
  std::uint32_t Slots[1u << HashBits];  // the compressor's strings
  std::uint16_t UsedSlots[NeonDictionarySize];
  int UsedCount;
  int NextCode;
  int Width;
};

Dictionary NeonDictionary;

// The compressor's working copy of the dictionary's counters, kept in locals
// so that they stay in registers across the stores into the stream.
struct Coder {
  std::uint32_t* Slots;
  std::uint16_t* UsedSlots;
  int UsedCount;
  int NextCode;
  int Width;

  static Coder Load() {
    Dictionary& d = NeonDictionary;
    return {d.Slots, d.UsedSlots, d.UsedCount, d.NextCode, d.Width};
  }
  void Store() const {
    NeonDictionary.UsedCount = UsedCount;
    NeonDictionary.NextCode = NextCode;
    NeonDictionary.Width = Width;
  }

  static std::uint32_t KeyOf(int prefix, std::uint8_t byte) {
    return static_cast<std::uint32_t>(prefix) << 8 | byte;
  }
  static std::uint32_t FirstSlot(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - HashBits); }
  // Walks on from `slot` to the key's slot or the free one where it would
  // go, and returns what that slot holds.
  std::uint32_t Probe(std::uint32_t key, std::uint32_t& slot) const {
    for (;; slot = (slot + 1) & HashMask) {
      const std::uint32_t held = Slots[slot];
      if (held == 0 || (held >> 12) == key) return held;  // (the key of "\0\0" is 0)
    }
  }
  // The code of the key's string, or -1 with `slot` at the free slot where
  // it would go.
  int Find(std::uint32_t key, std::uint32_t& slot) const {
    slot = FirstSlot(key);
    const std::uint32_t held = Probe(key, slot);
    return held ? static_cast<int>(held & 0xFFF) : -1;
  }
  // After the next free code moved on: widens the codes at 512, 1024 and
  // 2048; true when the dictionary is full (4094), so that the caller writes
  // the clear code and resets.
  bool WidenOrCheckFull() {
    switch (NextCode) {
      case 512: Width = 10; break;
      case 1024: Width = 11; break;
      case 2048: Width = 12; break;
      case NeonDictionarySize - 2: return true;
      default: break;
    }
    return false;
  }
  void Reset() {
    for (int i = 0; i < UsedCount; ++i) Slots[UsedSlots[i]] = 0;
    UsedCount = 0;
    NextCode = NeonFirstFreeCode;
    Width = 9;
  }
  // Adds the key's string (`length` bytes, not present, its slot found by
  // Find) as the next free code; one longer than NeonMaxString is never
  // added. Widens the codes at 512, 1024 and 2048. True when the dictionary
  // is now full: the caller writes the clear code and resets.
  bool AddAndCheckFull(std::uint32_t key, std::uint32_t slot, int length) {
    if (length > NeonMaxString) return false;
    Slots[slot] = key << 12 | static_cast<std::uint32_t>(NextCode);
    UsedSlots[UsedCount++] = static_cast<std::uint16_t>(slot);
    ++NextCode;
    if ((NextCode & 511) != 0 && NextCode != NeonDictionarySize - 2) [[likely]] return false;
    return WidenOrCheckFull();
  }
};

// The current match W of the greedy coder: its code and its length.
struct Match {
  int Code;
  int Length;
};

// One step of the greedy coder: W + byte either is a known string and
// becomes W, or W's code goes out, W + byte is added and W restarts at byte.
[[gnu::always_inline]] inline void CodeNextByte(Coder& coder, BitWriter& writer, Match& w,
                                                std::uint8_t byte) {
  const std::uint32_t key = Coder::KeyOf(w.Code, byte);
  std::uint32_t slot = Coder::FirstSlot(key);
  std::uint32_t held = coder.Slots[slot];
  if (held != 0 && (held >> 12) != key) [[unlikely]] held = coder.Probe(key, slot);
  if (held != 0) {
    w.Code = static_cast<int>(held & 0xFFF);
    if (++w.Length > NeonMaxString - 1) [[unlikely]] std::fputs("Aiee\n", stdout);
    return;
  }
  PutCode(writer, w.Code, coder.Width);
  if (coder.AddAndCheckFull(key, slot, w.Length + 1)) [[unlikely]] {
    // Full: the clear code goes out at 12 bits and coding starts afresh.
    PutCode(writer, NeonClearCode, coder.Width);
    coder.Reset();
  }
  w.Code = byte;
  w.Length = 1;
}

void StoreLength(std::uint8_t* at, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Prints the compressor's ten progress dots: one whenever
// (10 * (index + 1)) / length grows.
class ProgressDots {
 public:
  explicit ProgressDots(std::int64_t length) : Length(length) {}
  // Prints the dot due at `index`, if any; returns the index of the next.
  std::int64_t At(std::int64_t index) {
    const std::int64_t tenth = 10 * (index + 1) / Length;
    if (tenth > Last) {
      std::fputc('.', stdout);
      std::fflush(stdout);
      Last = tenth;
    }
    // The first index whose tenth is above the last one printed.
    return Last >= 10 ? -1 : ((Last + 1) * Length + 9) / 10 - 1;
  }

 private:
  std::int64_t Length;
  std::int64_t Last = 0;
};

}  // namespace

void ResetDictionary() {
  Dictionary& d = NeonDictionary;
  for (int code = 0; code < NeonDictionarySize; ++code) {
    d.Length[code] = code < 256 ? 1 : 0;
    d.Start[code] = 0;
  }
  std::memset(d.Slots, 0, sizeof d.Slots);
  d.UsedCount = 0;
  d.NextCode = NeonFirstFreeCode;
  d.Width = 9;
}

int FindString(const std::uint8_t* s, int length) {
  if (!s || length <= 0) return -1;
  const Coder coder = Coder::Load();
  int code = s[0];
  std::uint32_t slot;
  for (int i = 1; i < length && code >= 0; ++i) code = coder.Find(Coder::KeyOf(code, s[i]), slot);
  return code;
}

int AddString(const std::uint8_t* s, int length) {
  if (!s || length < 2) return 0;
  const int prefix = FindString(s, length - 1);
  if (prefix < 0) return 0;
  Coder coder = Coder::Load();
  const std::uint32_t key = Coder::KeyOf(prefix, s[length - 1]);
  std::uint32_t slot;
  if (length > NeonMaxString || coder.Find(key, slot) >= 0) return 0;
  // Outside NeonCompress there is no stream for the clear code to go to.
  if (coder.AddAndCheckFull(key, slot, length)) coder.Reset();
  coder.Store();
  return 1;
}

int DictionaryNextCode() { return NeonDictionary.NextCode; }
int DictionaryCodeWidth() { return NeonDictionary.Width; }

ByteBuffer NeonCompress(const std::uint8_t* data, int length, int& streamLength) {
  if (length < 0 || (length > 0 && !data)) return nullptr;
  // At most 12 bits per input byte, the clear codes (one per 3836 added
  // strings at most), the first clear code, the end code, the partial byte,
  // and the writer's 8 spare bytes.
  const std::int64_t maxCodes = std::int64_t{length} + length / 3000 + 4;
  const std::int64_t capacity = NeonHeaderBytes + (maxCodes * 12 + 7) / 8 + 1 + 8;
  if (capacity > std::numeric_limits<int>::max()) return nullptr;
  ByteBuffer stream = AllocateBytes(static_cast<std::size_t>(capacity));
  if (!stream) return nullptr;
  std::memcpy(stream.get(), "NEON", 4);
  StoreLength(stream.get() + 4, length);

  BitWriter writer{stream.get(), NeonHeaderBytes, 0, 0};
  ResetDictionary();
  Coder coder = Coder::Load();
  PutCode(writer, NeonClearCode, coder.Width);

  if (length > 0) {
    ProgressDots dots(length);
    std::int64_t nextDot = dots.At(0);
    Match match{data[0], 1};
    const std::uint8_t* next = data + 1;
    const std::uint8_t* const end = data + length;
    while (next < end) {
      // Between two progress dots the loop runs without looking at them.
      const std::uint8_t* const stop = nextDot < 0 || nextDot >= length ? end : data + nextDot;
      for (; next < stop; ++next) CodeNextByte(coder, writer, match, *next);
      if (next < end) {
        nextDot = dots.At(next - data);
        CodeNextByte(coder, writer, match, *next++);
      }
    }
    PutCode(writer, match.Code, coder.Width);
  }
  PutCode(writer, NeonEndCode, coder.Width);
  coder.Store();

  const std::int64_t total = FinishCodes(writer);
  if (!ResizeBytes(stream, static_cast<std::size_t>(total))) return nullptr;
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

  // Only a stream that fills every byte is handed back.
  ByteBuffer out = AllocateBytes(static_cast<std::size_t>(expanded));
  if (!out) return nullptr;
  std::uint8_t* const o = out.get();
  Dictionary& d = NeonDictionary;
  Coder coder = Coder::Load();  // the compressor's strings no longer hold
  coder.Reset();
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
  coder.NextCode = nextCode;
  coder.Width = width;
  coder.Store();
  expandedLength = expanded;
  return out;
}

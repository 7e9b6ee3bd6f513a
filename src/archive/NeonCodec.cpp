#include "archive/NeonCodec.h"

#include "base/ProgressLine.h"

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

// Codes gather in a 64-bit word, oldest bit highest, and go out 32 bits at
// a time: one store per two or three codes, at the price of 4 spare bytes at
// the end of the buffer.
struct BitWriter {
  std::uint8_t* Buffer;
  std::int64_t Position;  // where the next 32 bits go
  std::uint64_t Pending;  // the low PendingBits bits are not yet stored
  int PendingBits;        // 0..31 between codes
};

inline void Store32(std::uint8_t* at, std::uint32_t bits) {
  if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap32(bits);
  std::memcpy(at, &bits, sizeof bits);
}

inline void PutBits(BitWriter& w, unsigned reversedCode, int width) {
  w.Pending = (w.Pending << width) | reversedCode;
  w.PendingBits += width;
  if (w.PendingBits >= 32) {
    w.PendingBits -= 32;
    Store32(w.Buffer + w.Position, static_cast<std::uint32_t>(w.Pending >> w.PendingBits));
    w.Position += 4;
  }
}

inline void PutCode(BitWriter& w, int code, int width) {
  PutBits(w, ReverseBits(static_cast<unsigned>(code), width), width);
}

// Stores the pending bits, zero-padded, and returns the stream length: up
// to and including the byte that holds the next free bit.
inline std::int64_t FinishCodes(BitWriter& w) {
  Store32(w.Buffer + w.Position, static_cast<std::uint32_t>(w.Pending << (32 - w.PendingBits)));
  return w.Position + w.PendingBits / 8 + 1;
}

struct BitReader {
  const std::uint8_t* Data;
  std::int64_t Length;  // bytes
  std::int64_t BitPosition;
};

// False when the stream ends before `width` more bits. Away from the
// stream's last 8 bytes a code is cut from one 64-bit load.
inline bool GetCode(BitReader& r, int width, int& code) {
  const std::int64_t at = r.BitPosition >> 3;
  const int shift = static_cast<int>(r.BitPosition & 7);
  if (at + 8 <= r.Length) [[likely]] {
    std::uint64_t window;
    std::memcpy(&window, r.Data + at, sizeof window);
    if constexpr (std::endian::native == std::endian::little) window = __builtin_bswap64(window);
    code = static_cast<int>(Reverse12[(window << shift) >> (64 - width) << (12 - width)]);
    r.BitPosition += width;
    return true;
  }
  if (r.BitPosition + width > r.Length * 8) return false;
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

// The compressor finds "string of code P followed by byte b" through an
// open-addressed hash of (P, b), kept at most a quarter full so that nearly
// every lookup settles on its first slot: the greedy coder looks up one
// string per input byte, and a lookup that has to walk on costs a
// mispredicted branch. Each lookup waits for the one before it, so the
// table is kept small (64 KB) to stay near the processor.
// A reset frees just the slots that were used.
//
// It works on bit-reversed codes throughout: a reversed code names a string
// as well as the code does, and it is what goes into the stream, so no code
// has to be reversed on its way out. Each slot holds
// (reversed P << 8 | b) << 12 | reversed code of the string, 0 when free
// (no string's code reverses to 0).
constexpr int HashBits = 14;
constexpr std::uint32_t HashMask = (1u << HashBits) - 1;

// A slot is the reversed prefix code XORed with a fixed scatter of the
// byte: strings with the same last byte never share a first slot, and the
// bytes spread their strings over the whole table.
constexpr std::array<std::uint16_t, 256> MakeByteScatter() {
  std::array<std::uint16_t, 256> table{};
  std::uint32_t x = 0x2545F491u;
  for (auto& entry : table) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    entry = static_cast<std::uint16_t>(x & HashMask);
  }
  return table;
}
constexpr std::array<std::uint16_t, 256> ByteScatter = MakeByteScatter();

inline std::uint32_t KeyOf(unsigned reversedPrefix, unsigned byte) {
  return reversedPrefix << 8 | byte;
}
inline std::uint32_t FirstSlot(unsigned reversedPrefix, unsigned byte) {
  return ByteScatter[byte] ^ reversedPrefix;
}

// Each byte value, and 15 more bytes for a 16-byte copy from the last one.
constexpr std::array<std::uint8_t, 256 + 15> MakeByteValues() {
  std::array<std::uint8_t, 256 + 15> table{};
  for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(v);
  return table;
}
constexpr std::array<std::uint8_t, 256 + 15> ByteValues = MakeByteValues();

// Both directions' state. The expander needs no copies of its strings:
// every one of them already stands in its output, so it keeps where each
// starts there and how long it is. The one-byte strings point into
// ByteValues instead, so that every known code is copied the same way; the
// clear and end codes have length 0.
//
// Strings of two bytes, which is most of what poorly compressible data
// looks up, skip the hash: Pairs holds the reversed code of "byte a + byte
// b" at a << 8 | b, 0 when absent. A used entry is noted in UsedSlots as its
// index, a used hash slot as its index plus HashedSlot.
constexpr std::uint32_t HashedSlot = 1u << 16;
static_assert(HashBits <= 16, "a used hash slot is told from a pair by bit 16");

struct Dictionary {
  std::int32_t Length[NeonDictionarySize];
  const std::uint8_t* Start[NeonDictionarySize];
  std::uint32_t Slots[1u << HashBits];          // the compressor's longer strings
  std::uint16_t Pairs[256 * 256];               // the compressor's two-byte strings
  std::uint32_t UsedSlots[NeonDictionarySize];  // of the codes from NeonFirstFreeCode on
  int NextCode;
  int Width;
};

Dictionary NeonDictionary;

// Walks on from `slot` to the key's slot or the free one where it would go,
// and returns what that slot holds.
inline std::uint32_t Probe(const std::uint32_t* slots, std::uint32_t key, std::uint32_t& slot) {
  for (;; slot = (slot + 1) & HashMask) {
    const std::uint32_t held = slots[slot];
    if (held == 0 || (held >> 12) == key) return held;
  }
}

// The reversed code of the string "reversed prefix + byte", or -1 with
// `slot` at the free slot where it would go.
// Pair entries are told by their index, below HashedSlot.
inline int FindReversed(unsigned reversedPrefix, unsigned byte, std::uint32_t& slot) {
  const unsigned prefix = Reverse12[reversedPrefix];
  if (prefix < 256) {
    slot = prefix << 8 | byte;
    const unsigned held = NeonDictionary.Pairs[slot];
    return held ? static_cast<int>(held) : -1;
  }
  slot = FirstSlot(reversedPrefix, byte);
  const std::uint32_t held = Probe(NeonDictionary.Slots, KeyOf(reversedPrefix, byte), slot);
  slot += HashedSlot;
  return held ? static_cast<int>(held & 0xFFF) : -1;
}

// Stores the reversed code of a new string at the pair entry or hash slot
// FindReversed found free for it.
inline void StoreReversed(Dictionary& d, std::uint32_t slot, unsigned reversedPrefix, unsigned byte,
                          int code) {
  if (slot < HashedSlot) {
    d.Pairs[slot] = Reverse12[code];
  } else {
    d.Slots[slot - HashedSlot] = KeyOf(reversedPrefix, byte) << 12 | Reverse12[code];
  }
  d.UsedSlots[code - NeonFirstFreeCode] = slot;
}

void ResetCompressorStrings(Dictionary& d) {
  for (int i = 0; i < d.NextCode - NeonFirstFreeCode; ++i) {
    const std::uint32_t slot = d.UsedSlots[i];
    if (slot < HashedSlot) {
      d.Pairs[slot] = 0;
    } else {
      d.Slots[slot - HashedSlot] = 0;
    }
  }
  d.NextCode = NeonFirstFreeCode;
  d.Width = 9;
}

// The next free code at which the code width or the dictionary's fullness
// changes: 512, 1024 and 2048 widen the codes, at 4094 it is full.
inline int NextLimit(int nextCode) {
  return nextCode < 512    ? 512
         : nextCode < 1024 ? 1024
         : nextCode < 2048 ? 2048
                           : NeonDictionarySize - 2;
}

// The code width once the next free code has reached `nextCode`.
inline int WidthAt(int nextCode) {
  return nextCode < 512 ? 9 : nextCode < 1024 ? 10 : nextCode < 2048 ? 11 : 12;
}

// The greedy coder's state between input bytes: the current match W (its
// reversed code and length) and the dictionary's counters, copied into
// locals by CodeBytes so that they stay in registers.
struct CoderState {
  unsigned Match;  // reversed code of W
  int Length;      // bytes in W
  int NextCode;
  int Width;
};

// Codes the bytes from `next` to `end`: W + byte either is a known string
// and becomes W, or W's code goes out, W + byte is added and W restarts at
// byte. A W of one byte looks its next string up among the pairs, a longer
// one in the hash; as every miss restarts W at one byte, the loop's shape
// tells which of the two it is.
void CodeBytes(CoderState& state, BitWriter& writer, const std::uint8_t* next,
               const std::uint8_t* const end) {
  std::uint32_t* const slots = NeonDictionary.Slots;
  std::uint16_t* const pairs = NeonDictionary.Pairs;
  std::uint32_t* const usedSlots = NeonDictionary.UsedSlots;
  unsigned match = state.Match;
  int length = state.Length;
  int nextCode = state.NextCode;
  int width = state.Width;
  int shift = 12 - width;  // from a reversed 12-bit code to one of `width` bits
  int limit = NextLimit(nextCode);
  BitWriter w = writer;
  // Notes the string just stored under nextCode at `slot` and moves on to
  // the next code, widening the codes or starting afresh where due.
  const auto added = [&](std::uint32_t slot) {
    usedSlots[nextCode - NeonFirstFreeCode] = slot;
    if (++nextCode == limit) [[unlikely]] {
      if (nextCode == NeonDictionarySize - 2) {
        // Full: the clear code goes out at 12 bits and coding starts afresh.
        PutBits(w, Reverse12[NeonClearCode], 12);
        NeonDictionary.NextCode = nextCode;
        ResetCompressorStrings(NeonDictionary);
        nextCode = NeonFirstFreeCode;
      }
      width = WidthAt(nextCode);
      shift = 12 - width;
      limit = NextLimit(nextCode);
    }
  };
  unsigned first = Reverse12[match];  // W's byte while W is one byte long
  while (next < end) {
    if (length == 1) {
      const unsigned pair = first << 8 | *next;
      const unsigned held = pairs[pair];
      if (held == 0) {
        PutBits(w, match >> shift, width);
        pairs[pair] = Reverse12[nextCode];
        added(pair);
        first = *next++;
        match = Reverse12[first];
        continue;
      }
      match = held;
      length = 2;
      ++next;
    }
    for (; next < end; ++next) {
      const unsigned byte = *next;
      const std::uint32_t key = KeyOf(match, byte);
      std::uint32_t slot = FirstSlot(match, byte);
      std::uint32_t held = slots[slot];
      if (held != 0 && (held >> 12) != key) [[unlikely]]
        held = Probe(slots, key, slot);
      if (held != 0) {
        match = held & 0xFFF;
        if (++length > NeonMaxString - 1) [[unlikely]]
          std::fputs("Aiee\n", stdout);
        continue;
      }
      PutBits(w, match >> shift, width);
      if (length < NeonMaxString) {  // W + byte is at most NeonMaxString long
        slots[slot] = key << 12 | Reverse12[nextCode];
        added(slot + HashedSlot);
      }
      first = byte;
      match = Reverse12[byte];
      length = 1;
      ++next;
      break;
    }
  }
  writer = w;
  state = {match, length, nextCode, width};
}

// Copies a string of the expander's output that ends at or before `to`.
// Short ones go as two 8-byte words, read before they are written, when
// `room` (the bytes left from `to` to the end of the output) allows: the
// spare bytes written beyond the string are overwritten by the strings that
// follow it.
inline void CopyString(std::uint8_t* to, const std::uint8_t* from, int length, std::int64_t room) {
  if (length <= 16 && room >= 16) {
    std::uint64_t first, second;
    std::memcpy(&first, from, 8);
    std::memcpy(&second, from + 8, 8);
    std::memcpy(to, &first, 8);
    std::memcpy(to + 8, &second, 8);
  } else {
    std::memcpy(to, from, static_cast<std::size_t>(length));
  }
}

void StoreLength(std::uint8_t* at, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Prints the compressor's ten progress dots, each as soon as it is due:
// one whenever (10 * (index + 1)) / length grows. The line has neither
// title nor end label; whoever asked for the compression ends it.
class CProgressDots {
 public:
  explicit CProgressDots(std::int64_t length) : Line(nullptr), Length(length) {}
  // Prints the dot due at `index`, if any; returns the index of the next.
  std::int64_t At(std::int64_t index) {
    const std::int64_t tenth = 10 * (index + 1) / Length;
    if (tenth > Last) {
      Line.Mark('.');
      Line.Flush();
      Last = tenth;
    }
    // The first index whose tenth is above the last one printed.
    return Last >= 10 ? -1 : ((Last + 1) * Length + 9) / 10 - 1;
  }

 private:
  CProgressLine Line;
  std::int64_t Length;
  std::int64_t Last = 0;
};

}  // namespace

void ResetDictionary() {
  Dictionary& d = NeonDictionary;
  for (int code = 0; code < NeonDictionarySize; ++code) {
    d.Length[code] = code < 256 ? 1 : 0;
    d.Start[code] = code < 256 ? ByteValues.data() + code : nullptr;
  }
  std::memset(d.Slots, 0, sizeof d.Slots);
  std::memset(d.Pairs, 0, sizeof d.Pairs);
  d.NextCode = NeonFirstFreeCode;
  d.Width = 9;
}

namespace {

// The reversed code of the string, or -1.
int FindReversedString(const std::uint8_t* s, int length) {
  int reversed = Reverse12[s[0]];
  std::uint32_t slot;
  for (int i = 1; i < length && reversed >= 0; ++i)
    reversed = FindReversed(static_cast<unsigned>(reversed), s[i], slot);
  return reversed;
}

}  // namespace

int FindString(const std::uint8_t* s, int length) {
  if (!s || length <= 0) return -1;
  const int reversed = FindReversedString(s, length);
  return reversed < 0 ? -1 : Reverse12[static_cast<unsigned>(reversed)];
}

int AddString(const std::uint8_t* s, int length) {
  if (!s || length < 2 || length > NeonMaxString) return 0;
  // Only the expander, on a stream that never clears, leaves the next free
  // code at 4094 or above; no string code can follow it then.
  if (NeonDictionary.NextCode >= NeonDictionarySize - 2) return 0;
  const int prefix = FindReversedString(s, length - 1);
  if (prefix < 0) return 0;
  const unsigned byte = s[length - 1];
  std::uint32_t slot;
  if (FindReversed(static_cast<unsigned>(prefix), byte, slot) >= 0) return 0;
  Dictionary& d = NeonDictionary;
  StoreReversed(d, slot, static_cast<unsigned>(prefix), byte, d.NextCode);
  ++d.NextCode;
  // Outside NeonCompress there is no stream for the clear code to go to.
  if (d.NextCode == NeonDictionarySize - 2) ResetCompressorStrings(d);
  d.Width = WidthAt(d.NextCode);
  return 1;
}

int DictionaryNextCode() { return NeonDictionary.NextCode; }
int DictionaryCodeWidth() { return NeonDictionary.Width; }

ByteBuffer NeonCompress(const std::uint8_t* data, int length, int& streamLength) {
  if (length < 0 || (length > 0 && !data)) return nullptr;
  // At most 12 bits per input byte, the clear codes (one per 3836 added
  // strings at most), the first clear code, the end code, the partial byte,
  // and the writer's 4 spare bytes.
  const std::int64_t maxCodes = std::int64_t{length} + length / 3000 + 4;
  const std::int64_t capacity = NeonHeaderBytes + (maxCodes * 12 + 7) / 8 + 1 + 4;
  if (capacity > std::numeric_limits<int>::max()) return nullptr;
  ByteBuffer stream = AllocateBytes(static_cast<std::size_t>(capacity));
  if (!stream) return nullptr;
  std::memcpy(stream.get(), "NEON", 4);
  StoreLength(stream.get() + 4, length);

  BitWriter writer{stream.get(), NeonHeaderBytes, 0, 0};
  ResetDictionary();
  Dictionary& d = NeonDictionary;
  PutCode(writer, NeonClearCode, d.Width);

  if (length > 0) {
    CProgressDots dots(length);
    std::int64_t nextDot = dots.At(0);
    CoderState state{Reverse12[data[0]], 1, d.NextCode, d.Width};
    const std::uint8_t* next = data + 1;
    const std::uint8_t* const end = data + length;
    while (next < end) {
      // Between two progress dots the loop runs without looking at them.
      const std::uint8_t* const stop = nextDot < 0 || nextDot >= length ? end : data + nextDot;
      CodeBytes(state, writer, next, stop);
      next = stop;
      if (next < end) {
        nextDot = dots.At(next - data);
        CodeBytes(state, writer, next, next + 1);
        ++next;
      }
    }
    PutBits(writer, state.Match >> (12 - state.Width), state.Width);
    d.NextCode = state.NextCode;
    d.Width = state.Width;
  }
  PutCode(writer, NeonEndCode, d.Width);

  const std::int64_t total = FinishCodes(writer);
  if (!ResizeBytes(stream, static_cast<std::size_t>(total))) return nullptr;
  streamLength = static_cast<int>(total);
  return stream;
}

ByteBuffer NeonDecompress(const std::uint8_t* stream, int streamLength, int& expandedLength) {
  if (!stream || streamLength < NeonHeaderBytes || std::memcmp(stream, "NEON", 4) != 0)
    return nullptr;
  const std::int32_t expanded =
      static_cast<std::int32_t>(std::uint32_t{stream[4]} | std::uint32_t{stream[5]} << 8 |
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
  ResetCompressorStrings(d);  // the compressor's strings no longer hold
  BitReader reader{stream, streamLength, NeonHeaderBytes * 8};
  for (int byte = 0; byte < 256; ++byte) {
    d.Length[byte] = 1;
    d.Start[byte] = ByteValues.data() + byte;
  }
  d.Length[NeonClearCode] = d.Length[NeonEndCode] = 0;
  std::int64_t position = 0;
  const std::uint8_t* previousStart = o;  // where the previous code's string sits
  int previousLength = 0;
  int nextCode = NeonFirstFreeCode;
  int width = 9;
  int widenAt = 511;  // the next free code that widens the codes (0: none)

  int code = 0;
  if (!GetCode(reader, width, code) || code != NeonClearCode) return nullptr;
  for (;;) {
    const std::uint8_t* const start = o + position;
    int length;
    if (code < nextCode) [[likely]] {
      length = d.Length[code];
      if (length == 0) [[unlikely]] {
        if (code == NeonEndCode) break;
        nextCode = NeonFirstFreeCode;
        width = 9;
        widenAt = 511;
        if (!GetCode(reader, width, code)) return nullptr;
        if (code == NeonEndCode) break;
        if (code > 255 || position >= expanded) return nullptr;
        previousStart = start;
        previousLength = 1;
        o[position++] = static_cast<std::uint8_t>(code);
        if (!GetCode(reader, width, code)) return nullptr;
        continue;
      }
      if (length > expanded - position) return nullptr;
      CopyString(o + position, d.Start[code], length, expanded - position);
    } else if (code == nextCode && previousLength < NeonMaxString &&
               nextCode < NeonDictionarySize) {
      // Not known yet: it is the previous string plus its own first byte,
      // copied forward byte by byte as it overlaps what it writes.
      length = previousLength + 1;
      if (length > expanded - position) return nullptr;
      for (int i = 0; i < length; ++i) o[position + i] = previousStart[i];
    } else {
      return nullptr;
    }
    position += length;
    // The string the writer added one code earlier: the previous string
    // plus the first byte of this one, which follows it in the output.
    if (previousLength < NeonMaxString && nextCode < NeonDictionarySize) {
      d.Start[nextCode] = previousStart;
      d.Length[nextCode] = previousLength + 1;
      if (++nextCode == widenAt) {
        ++width;
        widenAt = width < 12 ? widenAt * 2 + 1 : 0;
      }
    }
    previousStart = start;
    previousLength = length;
    if (!GetCode(reader, width, code)) return nullptr;
  }
  if (position != expanded) return nullptr;
  d.NextCode = nextCode;
  d.Width = width;
  expandedLength = expanded;
  return out;
}

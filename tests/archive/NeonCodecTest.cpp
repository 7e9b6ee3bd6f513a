#include "archive/NeonCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Compress(const Bytes& in) {
  int length = -1;
  ByteBuffer stream = NeonCompress(in.data(), static_cast<int>(in.size()), length);
  EXPECT_NE(stream, nullptr);
  if (!stream) return {};
  return Bytes(stream.get(), stream.get() + length);
}

// Expands into `out`; false when the decoder refuses the stream.
bool Expand(const Bytes& stream, Bytes& out) {
  int length = -1;
  ByteBuffer buffer = NeonDecompress(stream.data(), static_cast<int>(stream.size()), length);
  if (!buffer) return false;
  out.assign(buffer.get(), buffer.get() + length);
  return true;
}

// Writes codes the plain way: bit i of the code under a mask that walks
// each byte from 0x80 down.
struct MaskWriter {
  Bytes Out;
  std::size_t Position = 8;
  int Mask = 0x80;
  explicit MaskWriter(int expanded) : Out(8, 0) {
    Out[0] = 'N';
    Out[1] = 'E';
    Out[2] = 'O';
    Out[3] = 'N';
    for (int i = 0; i < 4; ++i)
      Out[4 + i] = static_cast<std::uint8_t>(unsigned(expanded) >> (8 * i));
  }
  void Put(int code, int width) {
    for (int i = 0; i < width; ++i) {
      if (Out.size() <= Position) Out.resize(Position + 1, 0);
      if ((code >> i) & 1) Out[Position] |= static_cast<std::uint8_t>(Mask);
      Mask >>= 1;
      if (!Mask) {
        ++Position;
        Mask = 0x80;
      }
    }
  }
  Bytes Finish() {
    Out.resize(Position + 1, 0);
    return Out;
  }
};

// The greedy coder written straight from its description: whole strings in
// a map, no tricks. Strings longer than 1024 bytes are never added. The
// dictionary as it stands at the end is left in `finalDictionary`.
Bytes ReferenceCompress(const Bytes& in, std::map<std::string, int>* finalDictionary = nullptr) {
  MaskWriter w(static_cast<int>(in.size()));
  std::map<std::string, int> dict;
  int next = 0, width = 0;
  auto reset = [&] {
    dict.clear();
    for (int b = 0; b < 256; ++b) dict[std::string(1, char(b))] = b;
    next = 258;
    width = 9;
  };
  auto add = [&](const std::string& s) {
    if (s.size() > 1024) return;
    dict[s] = next++;
    if (next == 512) width = 10;
    if (next == 1024) width = 11;
    if (next == 2048) width = 12;
    if (next == 4094) {
      w.Put(256, width);
      reset();
    }
  };
  reset();
  w.Put(256, 9);
  std::string match;
  for (std::uint8_t b : in) {
    std::string longer = match + char(b);
    if (dict.count(longer)) {
      match = longer;
      continue;
    }
    w.Put(dict[match], width);
    add(longer);
    match = std::string(1, char(b));
  }
  if (!match.empty()) w.Put(dict[match], width);
  w.Put(257, width);
  if (finalDictionary) *finalDictionary = std::move(dict);
  return w.Finish();
}

Bytes RandomBytes(std::size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng() % alphabet);
  return out;
}

// Smooth gradients with a little noise, like the show's pictures.
Bytes PictureLike(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      out.push_back(static_cast<std::uint8_t>(x + (rng() % 3)));
      out.push_back(static_cast<std::uint8_t>(y * 2));
      out.push_back(static_cast<std::uint8_t>((x ^ y) & 0xF0));
    }
  return out;
}

Bytes Text(std::size_t n) {
  const std::string words[] = {"the ",  "ring ",  "scroller ", "turns ",
                               "over ", "logos ", "and ",      "blur\n"};
  Bytes out;
  std::mt19937 rng(7);
  while (out.size() < n) {
    const std::string& w = words[rng() % 8];
    out.insert(out.end(), w.begin(), w.end());
  }
  out.resize(n);
  return out;
}

TEST(NeonCodec, WorkedExamplesGiveTheListedBytes) {
  const Bytes abc = {'a', 'b', 'c'};
  const Bytes expected = {0x4E, 0x45, 0x4F, 0x4E, 0x03, 0x00, 0x00,
                          0x00, 0x00, 0xC3, 0x11, 0x98, 0xC8, 0x08};
  EXPECT_EQ(Compress(abc), expected);
  Bytes back;
  ASSERT_TRUE(Expand(expected, back));
  EXPECT_EQ(back, abc);

  // One byte: codes 256, b, 257 at 9 bits, 27 bits in 4 bytes.
  const Bytes one = {0xA5};
  MaskWriter w(1);
  w.Put(256, 9);
  w.Put(0xA5, 9);
  w.Put(257, 9);
  const Bytes stream = Compress(one);
  EXPECT_EQ(stream.size(), 12u);
  EXPECT_EQ(stream, w.Finish());
}

TEST(NeonCodec, EmptyInputIsClearThenEnd) {
  const Bytes stream = Compress({});
  MaskWriter w(0);
  w.Put(256, 9);
  w.Put(257, 9);
  EXPECT_EQ(stream, w.Finish());
  Bytes back = {1};
  ASSERT_TRUE(Expand(stream, back));
  EXPECT_TRUE(back.empty());
}

// Exact codes, widening points and mid-stream clear codes, against the
// plain coder: runs (code equal to the next free code), text, picture-like
// data, and random data that fills the dictionary several times.
TEST(NeonCodec, StreamsMatchThePlainGreedyCoder) {
  const std::vector<Bytes> inputs = {Bytes(5000, 'x'),         Text(40000),
                                     PictureLike(100, 60, 3),  RandomBytes(30000, 1),
                                     RandomBytes(60000, 2, 4), RandomBytes(257, 3)};
  for (const Bytes& in : inputs) {
    const Bytes stream = Compress(in);
    EXPECT_EQ(stream, ReferenceCompress(in)) << "input of " << in.size() << " bytes";
    Bytes back;
    ASSERT_TRUE(Expand(stream, back));
    EXPECT_EQ(back, in);
  }
}

// Many random inputs of every kind the coder meets: few or many distinct
// byte values, runs, repeated blocks, and mixes of them, each against the
// plain coder. Afterwards the dictionary's own lookup finds every string
// the plain coder holds at the end, under the same code.
TEST(NeonCodec, RandomInputsMatchThePlainGreedyCoder) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 120; ++round) {
    const std::size_t n = rng() % (round < 60 ? 600 : 24000);
    Bytes in;
    while (in.size() < n) {
      const std::size_t piece = 1 + rng() % 3000;
      switch (rng() % 4) {
        case 0: {  // random bytes over an alphabet of 1 to 256 values
          const unsigned alphabet = 1 + rng() % 256, base = rng() % 256;
          for (std::size_t i = 0; i < piece; ++i)
            in.push_back(static_cast<std::uint8_t>(base + rng() % alphabet));
          break;
        }
        case 1:  // a run
          in.insert(in.end(), piece, static_cast<std::uint8_t>(rng()));
          break;
        case 2:  // a copy of something earlier
          if (!in.empty()) {
            const std::size_t from = rng() % in.size();
            for (std::size_t i = 0; i < piece && from + i < in.size(); ++i)
              in.push_back(in[from + i]);
          }
          break;
        default: {  // a slow ramp, like a picture's gradient
          const unsigned step = 1 + rng() % 4;
          for (std::size_t i = 0; i < piece; ++i) in.push_back(static_cast<std::uint8_t>(i / step));
          break;
        }
      }
    }
    in.resize(n);
    std::map<std::string, int> dictionary;
    const Bytes expected = ReferenceCompress(in, &dictionary);
    ASSERT_EQ(Compress(in), expected) << "round " << round << ", " << n << " bytes";
    for (const auto& [string, code] : dictionary) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(string.data());
      ASSERT_EQ(FindString(bytes, static_cast<int>(string.size())), code) << "round " << round;
    }
    Bytes back;
    ASSERT_TRUE(Expand(expected, back)) << "round " << round;
    ASSERT_EQ(back, in) << "round " << round;
  }
}

TEST(NeonCodec, RoundTripsEveryShortLengthAndSomeLongOnes) {
  const Bytes data = RandomBytes(70000, 11);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 1; n <= 600; ++n) lengths.push_back(n);
  for (std::size_t n : {1023u, 4096u, 9999u, 33333u, 70000u}) lengths.push_back(n);
  for (std::size_t n : lengths) {
    const Bytes in(data.begin(), data.begin() + static_cast<long>(n));
    const Bytes stream = Compress(in);
    ASSERT_GE(stream.size(), 8u);
    EXPECT_EQ(stream[4] | stream[5] << 8 | stream[6] << 16 | stream[7] << 24, static_cast<int>(n));
    Bytes back;
    ASSERT_TRUE(Expand(stream, back)) << n;
    ASSERT_EQ(back, in) << n;
  }
}

// When the last data code brings the reader's next free code to 511, 1023
// or 2047, it reads the end code one bit wider than it was written.
TEST(NeonCodec, EndCodeReadOneBitWiderAtTheWideningPoints) {
  const Bytes data = RandomBytes(2600, 5);
  std::map<int, int> hits;
  for (std::size_t n = 200; n <= data.size(); ++n) {
    const Bytes in(data.begin(), data.begin() + static_cast<long>(n));
    Bytes back;
    ASSERT_TRUE(Expand(Compress(in), back)) << n;
    ASSERT_EQ(back, in) << n;
    hits[DictionaryNextCode()]++;
  }
  EXPECT_GT(hits[511], 0);
  EXPECT_GT(hits[1023], 0);
  EXPECT_GT(hits[2047], 0);
}

// Strings longer than 1024 bytes are never added. A run of zeros makes
// strings of 1, 2, ... 1024 bytes (524800 bytes in all), then repeats the
// 1024-byte string's code without adding anything.
TEST(NeonCodec, LongRunStopsGrowingAt1024ByteStrings) {
  const Bytes zeros(2 * 1024 * 1024, 0);
  MaskWriter w(static_cast<int>(zeros.size()));
  int next = 258, width = 9;
  w.Put(256, 9);
  std::size_t done = 0;
  for (int length = 1; length <= 1024; ++length) {
    w.Put(length == 1 ? 0 : 256 + length, width);
    done += static_cast<std::size_t>(length);
    if (length < 1024) {
      ++next;
      if (next == 512) width = 10;
      if (next == 1024) width = 11;
    }
  }
  for (; done + 1024 <= zeros.size(); done += 1024) w.Put(256 + 1024, width);
  w.Put(256 + static_cast<int>(zeros.size() - done), width);
  w.Put(257, width);

  // "Aiee" each time the match reaches 1024 bytes: once while the strings
  // grow, then once for every whole 1024-byte string after that.
  testing::internal::CaptureStdout();
  const Bytes stream = Compress(zeros);
  std::string printed = testing::internal::GetCapturedStdout();
  std::size_t aiee = 0;
  for (std::size_t at; (at = printed.find("Aiee\n")) != std::string::npos; ++aiee)
    printed.erase(at, 5);
  EXPECT_EQ(aiee, 1 + (zeros.size() - 524800) / 1024);
  EXPECT_EQ(printed, std::string(10, '.'));
  EXPECT_EQ(stream, w.Finish());
  Bytes back;
  ASSERT_TRUE(Expand(stream, back));
  EXPECT_EQ(back, zeros);
}

// Ten dots for ten bytes or more, one a byte below that.
TEST(NeonCodec, CompressorPrintsTenthsAsDots) {
  for (std::size_t n : {1u, 3u, 9u, 10u, 11u, 19u, 1000u, 123457u}) {
    const Bytes in = RandomBytes(n, 9);
    testing::internal::CaptureStdout();
    int length = 0;
    ByteBuffer stream = NeonCompress(in.data(), static_cast<int>(n), length);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(n < 10 ? n : 10, '.')) << n;
  }
}

TEST(NeonCodec, DictionaryOperations) {
  ResetDictionary();
  EXPECT_EQ(DictionaryNextCode(), 258);
  EXPECT_EQ(DictionaryCodeWidth(), 9);
  const std::uint8_t ab[] = {'a', 'b', 'c'};
  EXPECT_EQ(FindString(ab, 1), 'a');
  EXPECT_EQ(FindString(ab, 0), -1);
  EXPECT_EQ(FindString(ab, 2), -1);
  EXPECT_EQ(AddString(ab, 3), 0);  // "ab" is not there yet
  EXPECT_EQ(AddString(ab, 2), 1);
  EXPECT_EQ(AddString(ab, 2), 0);  // already there
  EXPECT_EQ(FindString(ab, 2), 258);
  EXPECT_EQ(AddString(ab, 3), 1);
  EXPECT_EQ(FindString(ab, 3), 259);
  // Filling up to 512 widens to 10 bits; at 4094 the dictionary resets.
  std::uint8_t pair[2];
  int added = 2;
  for (int a = 0; a < 256 && DictionaryNextCode() != 258; ++a)
    for (int b = 0; b < 256; ++b) {
      pair[0] = static_cast<std::uint8_t>(a);
      pair[1] = static_cast<std::uint8_t>(b);
      if (!AddString(pair, 2)) continue;
      ++added;
      if (DictionaryNextCode() == 512) {
        EXPECT_EQ(DictionaryCodeWidth(), 10);
      }
      if (DictionaryNextCode() == 2048) {
        EXPECT_EQ(DictionaryCodeWidth(), 12);
      }
      if (DictionaryNextCode() == 258) break;
    }
  EXPECT_EQ(added, 4094 - 258);
  EXPECT_EQ(DictionaryCodeWidth(), 9);
  EXPECT_EQ(FindString(ab, 2), -1);
}

// A stream may go on adding strings up to code 4095 without a clear code;
// the expander accepts it, and the compressor's side then adds nothing.
TEST(NeonCodec, NoStringIsAddedAfterAnExpanderFilledTheDictionary) {
  const int codes = 1 + (NeonDictionarySize - NeonFirstFreeCode) + 5;
  MaskWriter w(codes);
  int next = NeonFirstFreeCode, width = 9;
  w.Put(256, 9);
  for (int i = 0; i < codes; ++i) {
    w.Put('a', width);
    if (i > 0 && next < NeonDictionarySize) ++next;
    if (next == 511) width = 10;
    if (next == 1023) width = 11;
    if (next == 2047) width = 12;
  }
  w.Put(257, width);
  Bytes back;
  ASSERT_TRUE(Expand(w.Finish(), back));
  EXPECT_EQ(back, Bytes(static_cast<std::size_t>(codes), 'a'));
  EXPECT_EQ(DictionaryNextCode(), NeonDictionarySize);
  const std::uint8_t ab[] = {'a', 'b'};
  EXPECT_EQ(AddString(ab, 2), 0);
  EXPECT_EQ(FindString(ab, 2), -1);
  EXPECT_EQ(DictionaryNextCode(), NeonDictionarySize);
}

TEST(NeonCodec, DamagedStreamsGiveNull) {
  const Bytes good = Compress(Text(3000));
  auto patched = [](Bytes s, std::size_t at, std::uint8_t value) {
    s[at] = value;
    return s;
  };
  MaskWriter noClear(1);
  noClear.Put('a', 9);
  noClear.Put(257, 9);
  MaskWriter aboveNext(2);
  aboveNext.Put(256, 9);
  aboveNext.Put('a', 9);
  aboveNext.Put(259, 9);
  aboveNext.Put(257, 9);
  MaskWriter nextAfterClear(2);  // 258 with no previous string
  nextAfterClear.Put(256, 9);
  nextAfterClear.Put(258, 9);
  nextAfterClear.Put(257, 9);
  MaskWriter noEnd(2);
  noEnd.Put(256, 9);
  noEnd.Put('a', 9);
  noEnd.Put('b', 9);
  const struct {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"no magic", patched(good, 0, 'X')},
      {"header only", Bytes(good.begin(), good.begin() + 8)},
      {"shorter than the header", Bytes(good.begin(), good.begin() + 6)},
      {"first code not clear", noClear.Finish()},
      {"code above the next free code", aboveNext.Finish()},
      {"next free code right after a clear", nextAfterClear.Finish()},
      {"no end code", noEnd.Finish()},
      {"expanded length too small", patched(good, 5, 0)},
      {"expanded length too large", patched(good, 6, 1)},
      {"negative expanded length", patched(good, 7, 0x80)},
      {"huge expanded length", patched(good, 7, 0x7F)},
  };
  for (const auto& c : cases) {
    Bytes out;
    EXPECT_FALSE(Expand(c.stream, out)) << c.what;
  }
  // Cut anywhere before the end code's last byte.
  for (std::size_t n = 0; n + 2 <= good.size(); ++n) {
    Bytes out;
    EXPECT_FALSE(Expand(Bytes(good.begin(), good.begin() + static_cast<long>(n)), out)) << n;
  }
  int length = 0;
  EXPECT_EQ(NeonDecompress(nullptr, 10, length), nullptr);
}

}  // namespace

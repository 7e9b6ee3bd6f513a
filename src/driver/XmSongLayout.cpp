#include "driver/XmSongLayout.h"

#include <cstring>

namespace {

// The file header, all little-endian: signature (17 bytes), module name
// (20), 0x1A, tracker name (20), version (2) at 58, then the header size (4)
// at 60, counted from offset 60. Inside it: song length at 64, restart
// position at 66, channels, patterns at 70, instruments, flags, speed, tempo,
// and the order table from 80. The first pattern header follows at
// 60 + header size.
constexpr char Signature[] = "Extended Module: ";
constexpr std::size_t SignatureLength = sizeof Signature - 1;
constexpr std::size_t VersionAt = 58;
constexpr std::size_t HeaderSizeAt = 60;
constexpr std::size_t SongLengthAt = 64;
constexpr std::size_t RestartAt = 66;
constexpr std::size_t PatternCountAt = 70;
constexpr std::size_t InstrumentCountAt = 72;
constexpr std::size_t OrderTableAt = 80;
constexpr std::size_t MaxOrders = 256;
// A pattern header: its own length (4), packing type (1), rows (2), packed
// data size (2); the packed data follows at the header's start + its length.
constexpr std::size_t PatternHeaderMinimum = 9;
constexpr std::uint32_t RowsWhenZero = 64;
constexpr std::uint32_t MostRows = 1024;
// An instrument header: its own length (4), name (22), type (1), number of
// samples (2) at 27, and with samples the length of each sample header (4)
// at 29. The sample headers follow the instrument header, and then the
// samples' data: each header begins with the data's length in bytes (4);
// ModPlug's ADPCM samples (0xAD in the header's byte 17) hold 16 bytes of
// table and then half that, rounded up.
constexpr std::size_t InstrumentHeaderMinimum = 29;
constexpr std::size_t SampleHeaderLengthAt = 29;
constexpr std::size_t SampleHeaderMinimum = 18;
constexpr unsigned char AdpcmMark = 0xAD;
constexpr std::size_t AdpcmMarkAt = 17;

std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

XmLayoutStatus ReadXmSongLayout(const unsigned char* data, std::size_t size, XmSongInfo& info) {
  info = XmSongInfo{};
  if (!data || size < SignatureLength || std::memcmp(data, Signature, SignatureLength) != 0)
    return XmLayoutStatus::NotXm;
  if (size < OrderTableAt) return XmLayoutStatus::HeaderCutShort;
  info.Version = Le16(data + VersionAt);
  info.SongLength = Le16(data + SongLengthAt);
  info.Restart = Le16(data + RestartAt);
  info.PatternCount = Le16(data + PatternCountAt);
  info.InstrumentCount = Le16(data + InstrumentCountAt);
  const std::size_t orders = info.SongLength < MaxOrders ? info.SongLength : MaxOrders;
  if (size - OrderTableAt < orders) return XmLayoutStatus::HeaderCutShort;
  info.Song.Orders.assign(data + OrderTableAt, data + OrderTableAt + orders);
  info.Song.Restart = info.Restart;
  if (info.Version < 0x0104) return XmLayoutStatus::UnsupportedVersion;

  // Pattern headers, each found from the one before. Positions are kept in
  // 64 bits: a header size near 4 GB must not wrap round into the file.
  std::uint64_t at = static_cast<std::uint64_t>(HeaderSizeAt) + Le32(data + HeaderSizeAt);
  if (at <= size) {
    const std::uint64_t fit = (size - at) / PatternHeaderMinimum;
    info.Song.PatternRows.reserve(fit < info.PatternCount ? fit : info.PatternCount);
  }
  for (std::uint32_t p = 0; p < info.PatternCount; ++p) {
    if (at > size || size - at < PatternHeaderMinimum) return XmLayoutStatus::PatternsCutShort;
    const unsigned char* header = data + at;
    const std::uint32_t headerLength = Le32(header);
    const std::uint32_t rows = Le16(header + 5);
    const std::uint16_t packedSize = Le16(header + 7);
    info.Song.PatternRows.push_back(rows == 0 ? RowsWhenZero : (rows > MostRows ? MostRows : rows));
    info.PatternsRead = p + 1;
    at += static_cast<std::uint64_t>(headerLength) + packedSize;
  }
  // The last pattern's data must be there as well.
  if (at > size) return XmLayoutStatus::PatternsCutShort;

  // The instruments, each found from the one before, and their samples.
  for (std::uint32_t i = 0; i < info.InstrumentCount; ++i) {
    if (size - at < InstrumentHeaderMinimum) return XmLayoutStatus::SamplesCutShort;
    const unsigned char* instrument = data + at;
    const std::uint32_t headerLength = Le32(instrument);
    const std::uint16_t samples = Le16(instrument + 27);
    std::uint32_t sampleHeaderLength = 0;
    if (samples > 0) {
      if (size - at < SampleHeaderLengthAt + 4) return XmLayoutStatus::SamplesCutShort;
      sampleHeaderLength = Le32(instrument + SampleHeaderLengthAt);
    }
    // Lengths too short to hold their own fields are a layout this reader
    // does not know: no verdict on the rest.
    if (headerLength < InstrumentHeaderMinimum ||
        (samples > 0 && sampleHeaderLength < SampleHeaderMinimum))
      return XmLayoutStatus::Ok;
    at += headerLength;
    std::uint64_t sampleData = 0;
    for (std::uint32_t s = 0; s < samples; ++s) {
      if (at > size || size - at < SampleHeaderMinimum) return XmLayoutStatus::SamplesCutShort;
      const std::uint32_t length = Le32(data + at);
      sampleData +=
          data[at + AdpcmMarkAt] == AdpcmMark ? 16 + (std::uint64_t{length} + 1) / 2 : length;
      at += sampleHeaderLength;
    }
    at += sampleData;
    if (at > size) return XmLayoutStatus::SamplesCutShort;
  }
  return XmLayoutStatus::Ok;
}

const char* XmLayoutProblem(XmLayoutStatus status) {
  switch (status) {
    case XmLayoutStatus::Ok:
      return "";
    case XmLayoutStatus::NotXm:
      return "it does not begin with the XM signature";
    case XmLayoutStatus::HeaderCutShort:
      return "the file ends inside its header or order table";
    case XmLayoutStatus::UnsupportedVersion:
      return "its XM version is older than 1.04";
    case XmLayoutStatus::PatternsCutShort:
      return "the file ends inside its patterns";
    case XmLayoutStatus::SamplesCutShort:
      return "the file ends inside its instruments or samples";
  }
  return "";
}

/*
 * Streams 16-bit samples to disk behind a 44-byte header whose sizes are unknown until the end.
 * Open writes that header with a data length of zero, Write appends samples and counts frames, and
 * Close rewrites the header from the count. Close has to run before destruction, because the
 * destructor closes the file without filling in the sizes.
 */
#include "display/WavWriter.h"

#include <vector>

namespace {

// Low byte first whatever the host's byte order; p moves on, so successive calls fill the header
// in sequence.
void Put16(std::uint8_t*& p, std::uint32_t v) {
  *p++ = static_cast<std::uint8_t>(v);
  *p++ = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t*& p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}

void BuildHeader(std::uint8_t (&h)[44], std::uint32_t rate, int channels, std::uint32_t dataBytes) {
  std::uint8_t* p = h;
  const auto tag = [&p](const char* s) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(s[i]);
  };
  tag("RIFF");
  // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
  Put32(p, 36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  Put32(p, 16);
  Put16(p, 1);  // PCM
  Put16(p, static_cast<std::uint32_t>(channels));
  Put32(p, rate);
  // Bytes per second: 44100 Hz in stereo gives 176400.
  Put32(p, rate * static_cast<std::uint32_t>(channels) * 2);
  Put16(p, static_cast<std::uint32_t>(channels) * 2);
  Put16(p, 16);
  tag("data");
  Put32(p, dataBytes);
}

}  // namespace

CWavWriter::~CWavWriter() {
  if (File) std::fclose(File);
}

bool CWavWriter::Open(const std::string& path, std::uint32_t sampleRate, int channels) {
  File = std::fopen(path.c_str(), "wb");
  if (!File) return false;
  Rate = sampleRate;
  Channels = channels;
  std::uint8_t header[44];
  BuildHeader(header, Rate, Channels, 0);
  Ok = std::fwrite(header, 1, sizeof header, File) == sizeof header;
  return Ok;
}

bool CWavWriter::Write(const std::int16_t* interleaved, int frames) {
  if (!File || frames <= 0) return Ok;
  const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(Channels);
  std::vector<std::uint8_t> bytes(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(interleaved[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(v);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size()) Ok = false;
  Frames += static_cast<std::uint64_t>(frames);
  return Ok;
}

bool CWavWriter::Close() {
  if (!File) return Ok;
  const std::uint64_t dataBytes = Frames * static_cast<std::uint64_t>(Channels) * 2;
  // The limit leaves room for the 36 added in BuildHeader, so that sum still fits 32 bits.
  if (dataBytes > 0xFFFFFFFFull - 36) Ok = false;  // too long for a WAV file
  std::uint8_t header[44];
  BuildHeader(header, Rate, Channels, static_cast<std::uint32_t>(dataBytes));
  if (std::fseek(File, 0, SEEK_SET) != 0 ||
      std::fwrite(header, 1, sizeof header, File) != sizeof header)
    Ok = false;
  // Closing flushes buffered output, so a write error may first show here.
  if (std::fclose(File) != 0) Ok = false;
  File = nullptr;
  return Ok;
}

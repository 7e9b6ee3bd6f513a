#pragma once
// A 16-bit PCM WAV file written as it goes; the sizes in its header are
// filled in when it is closed.
#include <cstdint>
#include <cstdio>
#include <string>

class CWavWriter {
 public:
  CWavWriter() = default;
  CWavWriter(const CWavWriter&) = delete;
  CWavWriter& operator=(const CWavWriter&) = delete;
  ~CWavWriter();

  bool Open(const std::string& path, std::uint32_t sampleRate, int channels);
  bool Write(const std::int16_t* interleaved, int frames);
  bool Close();  // false when anything failed along the way
  std::uint64_t FramesWritten() const { return Frames; }

 private:
  std::FILE* File = nullptr;
  std::uint32_t Rate = 0;
  int Channels = 0;
  std::uint64_t Frames = 0;
  bool Ok = true;
};

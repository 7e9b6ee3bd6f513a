#pragma once
// Records what an output played, 16-bit stereo at 48 kHz, and when each
// piece of it arrived on the steady clock: the timestamps tie the
// recording to the times in the show's trace (both on CLOCK_MONOTONIC).
// Two sources: the monitor of a sound server's sink, through parec, or a
// FIFO that SDL's disk driver writes what it plays into.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/BackgroundProcess.h"

class CSoundServer;

struct CaptureStamp {
  std::int64_t ArrivalNs = 0;   // steady clock, when a read returned
  std::int64_t FirstFrame = 0;  // the first frame that read brought
  std::int64_t EndFrame = 0;    // frames received once it was in
};

class CTimedCapture {
 public:
  static constexpr int Rate = 48000;

  // parec on the server's monitor, in small fragments so that each piece
  // comes as soon as the server has it. `log`: parec's own messages.
  CTimedCapture(const CSoundServer& server, const std::string& log);
  // A FIFO made at `fifo`, held open until Stop so that a writer may come
  // and go.
  explicit CTimedCapture(const std::string& fifo);
  ~CTimedCapture() { Stop(); }
  CTimedCapture(const CTimedCapture&) = delete;
  CTimedCapture& operator=(const CTimedCapture&) = delete;

  bool Started() const { return Fd >= 0; }
  // Waits until something has arrived; false after `seconds` without.
  bool WaitForData(int seconds) const;
  // Ends the recording (parec by its process id) and the reading thread.
  void Stop();
  // After Stop: the interleaved samples and the reads' timestamps.
  const std::vector<std::int16_t>& Samples() const { return Recorded; }
  const std::vector<CaptureStamp>& Stamps() const { return Arrivals; }

 private:
  void Start();
  void Run();
  CBackgroundProcess Recorder;
  int Fd = -1;
  int KeepOpen = -1;  // our own writing end of a FIFO
  std::thread Reader;
  std::atomic<bool> StopRequested{false};
  std::atomic<std::int64_t> Received{0};
  std::vector<unsigned char> Bytes;
  std::vector<CaptureStamp> Arrivals;
  std::vector<std::int16_t> Recorded;
};

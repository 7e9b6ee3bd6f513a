#pragma once
// The show recorded instead of shown: no window, and time that moves only
// when the show waits for the retrace (or presents a frame without one), so
// that every run of the same data gives the same frames at the same
// refreshes. Each refresh becomes one video frame together with the sound
// of that refresh, which the music player hands in through AddAudio.
//
//   FILE.mp4    H.264 video + AAC sound    (through the ffmpeg program)
//   FILE.mkv    lossless video + FLAC      (through the ffmpeg program)
//   DIRECTORY/  frame-000000.png ... and sound.wav
//
// A video is made in a hidden directory beside FILE (".FILE.zolvi-PID-XXXXXX":
// the video and the sound apart, then the two put together), so that it
// fills the disk it is meant for and nothing else, and FILE appears only
// whole. A recording that dies without finishing leaves that directory
// behind; the next recording beside it removes it, once no process holds
// it any more (each recording holds a lock on its own). When the disk, or
// the largest file the process may write, leaves no room to go on and still
// finish the file, the recording ends early and keeps what it has.
#include <functional>
#include <memory>
#include <string>

#include "display/DisplayBackend.h"

enum class CaptureKind { Mp4, Mkv, Directory, Unknown };

// The kind of recording a path asks for: by its ending, or a directory
// (one that exists, or a path ending in '/').
CaptureKind CaptureKindFor(const std::string& path);
// Checks before the run that the recording can be made; a message saying
// what to do when not.
bool CheckCaptureTarget(const std::string& path, std::string& error);

struct CaptureSettings {
  std::string Path;
  bool SquarePixels = false;          // mark square pixels instead of 6:5
  std::uint32_t RefreshRate = 70000;  // mHz: the frame rate of the video
  std::uint32_t SampleRate = 48000;
  std::int64_t KeyAtRefresh = -1;   // a key becomes pending at this refresh
  std::function<void()> OnRefresh;  // runs at every refresh boundary
  // At most this many refreshes are recorded; then a key becomes pending
  // and nothing after it is recorded. 0: no bound.
  std::uint64_t MaxRefreshes = 0;
  // Where the show is, for the progress line ("scene 7, order 12 row 40").
  std::function<std::string()> ProgressNote;
};

// Safe to call from a signal handler: the recording ends at the next key
// test, as if a key had been pressed, and what was recorded is kept.
// `signal` is the signal that asked for it (0: none).
void StopRecordingSoon(int signal = 0);

class CCaptureBackend final : public CDisplayBackend {
 public:
  explicit CCaptureBackend(CaptureSettings settings);
  ~CCaptureBackend() override;

  // Starts the recording; null (with the reason on standard error) when it
  // cannot be started.
  Pixel16* OpenScreen() override;
  void Present() override;
  // The refresh that ends is recorded as one video frame; OnRefresh runs.
  void WaitForRefresh() override;
  std::uint64_t RefreshCount() override;
  bool VirtualTime() const override { return true; }
  int KeyPending() override;
  // Records the last refresh and finishes the file.
  void CloseScreen() override;

  // Sound of the refresh that is passing: 16-bit stereo.
  void AddAudio(const std::int16_t* interleavedStereo, int frames);
  // Gives up a recording that will not be finished (the process is ending
  // early): stops the encoder and removes what was half made.
  void Abandon();
  // The recording ends at the show's next key test, as if a key were
  // pressed; `why` goes to standard error. What was recorded is kept.
  void EndSoon(const std::string& why);
  // False when the recording could not be made or finished, or had to end
  // for want of room (the part recorded is kept then); the reason has been
  // printed on standard error.
  bool Succeeded() const;
  // The signal that ended the show early (StopRecordingSoon), or 0.
  int InterruptedBy() const;

  struct State;

 private:
  std::unique_ptr<State> S;
};

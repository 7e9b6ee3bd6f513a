#pragma once
// A PulseAudio user daemon of its own for one test or measurement, on a
// machine without a sound card: one null sink ("zolvi_test", 48 kHz 16-bit
// stereo, so that nothing is resampled) whose monitor source hands on
// everything played into it, reached through a socket in a runtime
// directory of its own. Its home is a directory of its own too, so that
// neither the daemon nor its clients read or write the user's sound
// settings. Started in the constructor, ended by its process id when the
// object goes.
#include <map>
#include <optional>
#include <string>

#include "support/BackgroundProcess.h"

class CSoundServer {
 public:
  static constexpr const char* SinkName = "zolvi_test";

  // `dir`: an empty directory that outlives the server (its runtime and
  // home directories go there, and its log, pulseaudio.log).
  explicit CSoundServer(const std::string& dir);
  ~CSoundServer() { Stop(); }
  CSoundServer(const CSoundServer&) = delete;
  CSoundServer& operator=(const CSoundServer&) = delete;

  // True once the daemon accepts connections.
  bool Ready() const { return IsReady; }
  // Why it is not, in a sentence (with the end of its log).
  std::string Problem() const;
  // The environment a client of this server runs with (PULSE_SERVER and
  // the runtime and home directories).
  std::map<std::string, std::optional<std::string>> ClientEnv() const;
  std::string Monitor() const { return std::string(SinkName) + ".monitor"; }
  void Stop();

 private:
  std::string Dir;
  std::string Socket;
  std::string Why;
  bool IsReady = false;
  CBackgroundProcess Daemon;
};

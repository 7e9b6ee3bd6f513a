#pragma once
// A program that runs beside a test (a server, a recorder, the show while
// the test looks at it), started with a prepared environment and ended by
// its own process id when the object goes: never by name, never anything
// else. (A program the test waits for is run with RunProgram.)
#include <sys/types.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct BackgroundOptions {
  std::vector<std::string> Args;                          // argv[0] included
  std::map<std::string, std::optional<std::string>> Env;  // on top of ours; nullopt unsets
  std::string LogPath;      // standard error (and output, unless piped); empty: /dev/null
  bool PipeOutput = false;  // standard output to a pipe, read through OutputFd()
};

class CBackgroundProcess {
 public:
  CBackgroundProcess() = default;
  explicit CBackgroundProcess(const BackgroundOptions& options);
  ~CBackgroundProcess() { Stop(); }
  CBackgroundProcess(CBackgroundProcess&& other) noexcept;
  CBackgroundProcess& operator=(CBackgroundProcess&& other) noexcept;
  CBackgroundProcess(const CBackgroundProcess&) = delete;
  CBackgroundProcess& operator=(const CBackgroundProcess&) = delete;

  bool Started() const { return Pid > 0; }
  pid_t ProcessId() const { return Pid; }
  // The reading end of its standard output, or -1; owned by the object.
  int OutputFd() const { return Output; }
  // False once it has ended (its status is then kept).
  bool Running();
  // Sends `signal` to the process and waits up to `seconds` for it to end,
  // then kills it. Its exit status, or -1 when a signal ended it or it was
  // not running.
  int Stop(int signal = SIGTERM, int seconds = 10);
  // Waits up to `seconds` for it to end by itself; its status, or -1.
  int Wait(int seconds);

 private:
  bool Reap(int options);
  pid_t Pid = -1;
  int Output = -1;
  bool Ended = false;
  int Status = -1;
};

#pragma once
// Runs a program (build/zolvi, pmtool, ffmpeg, a shell) as a child with a
// prepared environment and working directory, standard input from a string,
// and its standard output and error collected. The child runs in a process
// group of its own, so that a run that hangs past its time limit is ended
// whole, with everything it started.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProgramResult {
  int Status = -1;  // exit status, or -1 when it did not exit by itself in time
  std::string Out;
  std::string Err;  // ends with a note when the run was ended for its time
};

struct ProgramRunOptions {
  std::vector<std::string> Args;                          // argv[0] included
  std::map<std::string, std::optional<std::string>> Env;  // on top of ours; nullopt unsets
  std::string Input;
  std::string WorkingDirectory;  // empty: ours
  int TimeoutSeconds = 120;
};

ProgramResult RunProgram(const ProgramRunOptions& options);

// Our environment with `changes` made (nullopt unsets), as "KEY=value".
std::vector<std::string> EnvironmentWith(
    const std::map<std::string, std::optional<std::string>>& changes);

// The argument and environment arrays posix_spawn takes, kept alive for as
// long as this lives.
class CSpawnArrays {
 public:
  CSpawnArrays(const std::vector<std::string>& args,
               const std::map<std::string, std::optional<std::string>>& envChanges);
  char* const* Argv() { return ArgPointers.data(); }
  char* const* Envp() { return EnvPointers.data(); }

 private:
  std::vector<std::string> Args, Env;
  std::vector<char*> ArgPointers, EnvPointers;
};

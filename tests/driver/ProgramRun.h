#pragma once
// Runs build/zolvi (or any program) as a child with a prepared environment,
// standard input from a string, and its output collected.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProgramResult {
  int Status = -1;  // exit status, or -1 when it did not exit by itself in time
  std::string Out;
  std::string Err;
};

struct ProgramRunOptions {
  std::vector<std::string> Args;                          // argv[0] included
  std::map<std::string, std::optional<std::string>> Env;  // nullopt unsets
  std::string Input;
  int TimeoutSeconds = 120;
};

ProgramResult RunProgram(const ProgramRunOptions& options);

// A fresh empty directory under the system's temporary directory.
std::string MakeTempDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
// Writes a small valid XM module of silence: `orders` order entries, each
// pattern `rows` rows long, at the given speed and tempo.
void WriteTinyModule(const std::string& path, int orders, int rows, int speed, int bpm);

/*
 * Refuses a run in which two of its output options name one file, comparing the paths pair by pair
 * before anything is written.
 */
#include "driver/OutputPaths.h"

#include <filesystem>
#include <system_error>

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Catches links to one existing file. Outputs often do not exist yet, so the absolute paths are
  // compared next: in /tmp, "x/../a" and "a" both become /tmp/a.
  if (fs::equivalent(a, b, error)) return true;
  const fs::path first = fs::absolute(a, error).lexically_normal();
  if (error) return a == b;
  const fs::path second = fs::absolute(b, error).lexically_normal();
  if (error) return a == b;
  return first == second;
}

}  // namespace

bool OutputsAreDistinct(const ProgramOptions& options, std::string& error) {
  const struct {
    const char* Option;
    const std::string& Path;
  } outputs[] = {
      {"--capture", options.CapturePath},
      {"--frame-hashes", options.FrameHashesPath},
      {"--trace", options.TracePath},
  };
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    // Starting at i + 1 compares each pair once and no path with itself.
    for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
      // An empty path means the option was not given.
      if (outputs[i].Path.empty() || outputs[j].Path.empty()) continue;
      if (!SameFile(outputs[i].Path, outputs[j].Path)) continue;
      error = std::string(outputs[i].Option) + " and " + outputs[j].Option +
              " name the same file '" + outputs[j].Path + "': give each its own";
      return false;
    }
  }
  return true;
}

// Any text as --max-length's TIME: either a time of more than 0 with no
// message, or a message and the value left alone.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/DurationText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::uint64_t milliseconds = 7;
  std::string error;
  if (ParseDuration(text, milliseconds, error)) {
    if (milliseconds == 0 || !error.empty()) std::abort();
    if (DurationToRefreshes(milliseconds, 70000) == 0) std::abort();
  } else if (milliseconds != 7 || error.empty()) {
    std::abort();
  }
  return 0;
}

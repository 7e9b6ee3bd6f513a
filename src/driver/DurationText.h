#pragma once
// Lengths of time as a command line gives them (--max-length TIME):
//
//   90        seconds; a fraction is allowed: 2.5
//   1:30      minutes:seconds
//   1:02:03   hours:minutes:seconds (after a colon: two digits, below 60;
//             the last field may have a fraction: 1:30.5)
//   90s 2m 1h 500ms 1h30m 1m30.5s
//             numbers with units h, m, s, ms, largest first, each once
//
// Fractions go down to milliseconds (three decimals); the time must be more
// than 0. No spaces, no signs.
#include <cstdint>
#include <string>
#include <string_view>

// True with the time in `milliseconds`; false with a message in `error`
// that quotes the text and says what is accepted.
bool ParseDuration(std::string_view text, std::uint64_t& milliseconds, std::string& error);

// How many whole refreshes at `rateMilliHertz` (70000 for 70 Hz) fit in the
// time, at least 1.
std::uint64_t DurationToRefreshes(std::uint64_t milliseconds, std::uint32_t rateMilliHertz);

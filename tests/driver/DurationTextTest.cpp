// Lengths of time on the command line (--max-length TIME).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/DurationText.h"

namespace {

// A bare number counts as seconds, and both colon fields and unit suffixes add up to milliseconds:
// 1h2m3s4ms is 3,600,000 + 120,000 + 3,000 + 4 = 3,723,004. The first colon field may go past 59,
// so 90:00 is ninety minutes.
TEST(DurationText, ReadsTheAcceptedForms) {
  const std::vector<std::pair<const char*, std::uint64_t>> good = {
      {"90", 90000},          {"2.5", 2500},
      {"0.001", 1},           {"1:30", 90000},
      {"90:00", 5400000},     {"0:05", 5000},
      {"1:02:03", 3723000},   {"1:30.5", 90500},
      {"0:00:00.250", 250},   {"100:00:00", 360000000},
      {"90s", 90000},         {"2m", 120000},
      {"1h", 3600000},        {"500ms", 500},
      {"1h30m", 5400000},     {"1m30.5s", 90500},
      {"1h2m3s4ms", 3723004}, {"1.5m", 90000},
      {"0.5h", 1800000},      {"999999999", 999999999000},
  };
  for (const auto& [text, ms] : good) {
    std::uint64_t value = 0;
    std::string error;
    EXPECT_TRUE(ParseDuration(text, value, error)) << text << ": " << error;
    EXPECT_EQ(value, ms) << text;
    // Success must also leave the message empty, since a caller could otherwise show a stale
    // reason.
    EXPECT_EQ(error, "") << text;
  }
}

TEST(DurationText, RefusesAnythingElseAndSaysWhy) {
  // Where a text breaks several rules, the row fixes which one is reported: 1:2:3:4 has too many
  // fields, but its single digits are named first. Nine whole digits are still accepted above, ten
  // are too long.
  const std::vector<std::pair<const char*, const char*>> bad = {
      {"", "no time given; give seconds (90)"},
      {"abc", "'abc': not a length of time; give seconds (90)"},
      {"-5", "'-5': not a length of time"},
      {"+5", "'+5': not a length of time"},
      {" 90", "not a length of time"},
      {"1 m", "'1 m': unknown unit ' m' (use h, m, s or ms)"},
      {"1m30", "'1m30': each number needs its unit (1m30s)"},
      {"2x", "'2x': unknown unit 'x' (use h, m, s or ms)"},
      {"2min", "unknown unit 'min'"},
      {"s", "'s': not a length of time; give seconds (90), minutes:seconds (1:30)"},
      {"0", "'0': the time must be more than 0"},
      {"0:00", "the time must be more than 0"},
      {"0s0ms", "the time must be more than 0"},
      {"1:75", "'1:75': minutes and seconds after a colon go up to 59"},
      {"1:60:00", "minutes and seconds after a colon go up to 59"},
      {"1:5", "'1:5': give two digits after each colon (1:05)"},
      {"1:005", "give two digits after each colon"},
      {"1:", "not a length of time"},
      {":30", "not a length of time"},
      {"1::30", "not a length of time"},
      {"1:2:3:4", "give two digits after each colon"},
      {"1:02:03:04", "at most hours:minutes:seconds"},
      {"1.5:30", "not a length of time"},
      {"1.", "a decimal point needs decimals after it"},
      {".5", "not a length of time"},
      {"1.2345", "'1.2345': at most three decimals (milliseconds)"},
      {"1.5ms", "nothing finer than a millisecond"},
      {"1s2m", "'1s2m': give the units in the order h, m, s, ms, each once"},
      {"1s1s", "give the units in the order h, m, s, ms, each once"},
      {"1m1h", "give the units in the order h, m, s, ms, each once"},
      {"1ms1s", "give the units in the order h, m, s, ms, each once"},
      {"1234567890", "too long a time"},
      {"1234567890s", "too long a time"},
  };
  for (const auto& [text, message] : bad) {
    // Starts at a value that differs from 0, so that a parser storing its result before refusing
    // "0" is caught.
    std::uint64_t value = 77;
    std::string error;
    EXPECT_FALSE(ParseDuration(text, value, error)) << text;
    EXPECT_EQ(value, 77u) << text;  // left alone
    // Matched as a substring, so a row may quote only the part of the message that matters to it.
    EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
  }
}

// The rate is in thousandths of a hertz, so refreshes are milliseconds times rate over 1,000,000:
// 1000 * 70086 gives 70.086, hence 70.
TEST(DurationText, CountsRefreshes) {
  EXPECT_EQ(DurationToRefreshes(90000, 70000), 6300u);  // 90 s at 70 Hz
  EXPECT_EQ(DurationToRefreshes(1000, 70086), 70u);     // rounded down
  EXPECT_EQ(DurationToRefreshes(1, 70000), 1u);         // at least one
  EXPECT_EQ(DurationToRefreshes(1500, 60000), 90u);
  // The product, about 1.44e25, does not fit in 64 bits; the result must stick at the maximum
  // instead of wrapping to a short limit.
  EXPECT_EQ(DurationToRefreshes(999999999000u * 3600, 4000000000u), UINT64_MAX);  // no limit
  // Large but still exact: the product 2.52e17 fits in 64 bits.
  EXPECT_EQ(DurationToRefreshes(3600000000000u, 70000), 252000000000u);
}

}  // namespace

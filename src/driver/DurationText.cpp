/*
 * Parses a length of time into milliseconds and converts milliseconds to display refreshes. The
 * text goes to the unit parser if it holds a character other than digits, points and colons,
 * otherwise to the clock parser. Both read their numbers through one scanner that works in integer
 * thousandths, so no rounding enters, and leave it to the callers to judge the digit counts. A
 * failure puts a message that quotes the whole text in the error string and leaves the caller's
 * result untouched.
 */
#include "driver/DurationText.h"

namespace {

constexpr int MostWholeDigits = 9;  // keeps every product below 2^64
constexpr int MostDecimals = 3;

constexpr const char* Accepted =
    "give seconds (90), minutes:seconds (1:30), hours:minutes:seconds (1:02:03) or numbers with "
    "units h, m, s, ms (2m, 1m30s)";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number at `at`: digits, then optionally "." and decimals. Its value in
// thousandths goes to `thousandths`; `decimals` tells how many there were
// (-1: no decimal point).
struct Number {
  std::uint64_t Thousandths = 0;
  int WholeDigits = 0;
  int Decimals = -1;
};

// Checks nothing itself: it advances past what it reads and reports the counts, and no digits at
// all gives WholeDigits 0. "2.5" gives 2500 thousandths with one decimal.
Number ReadNumber(std::string_view text, std::size_t& at) {
  Number n;
  std::uint64_t whole = 0;
  while (at < text.size() && IsDigit(text[at])) {
    // Digits past the tenth are counted but not added, so a long run cannot overflow before the
    // caller refuses it by its count.
    if (n.WholeDigits < MostWholeDigits + 1)
      whole = whole * 10 + static_cast<unsigned>(text[at] - '0');
    ++n.WholeDigits;
    ++at;
  }
  std::uint64_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    n.Decimals = 0;
    while (at < text.size() && IsDigit(text[at])) {
      if (n.Decimals < MostDecimals)
        fraction = fraction * 10 + static_cast<unsigned>(text[at] - '0');
      ++n.Decimals;
      ++at;
    }
    // Pads the fraction to thousandths: "5" becomes 500, "05" becomes 050.
    for (int d = n.Decimals; d < MostDecimals; ++d) fraction *= 10;
  }
  n.Thousandths = whole * 1000 + fraction;
  return n;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

bool Fail(std::string_view text, const std::string& why, std::string& error) {
  error = Quoted(text) + ": " + why;
  return false;
}

// Hours, minutes and seconds with colons; the last field is a Number.
bool ParseClock(std::string_view text, std::uint64_t& milliseconds, std::string& error) {
  std::uint64_t total = 0;  // in thousandths of a second
  std::size_t at = 0;
  int fields = 0;
  for (;;) {
    const Number n = ReadNumber(text, at);
    ++fields;
    const bool last = at == text.size();
    // A decimal point is accepted in the last field only. A trailing colon, as in "1:", fails here
    // on the next pass, where no digits are found.
    if (n.WholeDigits == 0 || (!last && text[at] != ':') || (!last && n.Decimals >= 0))
      return Fail(text, std::string("not a length of time; ") + Accepted, error);
    if (n.WholeDigits > MostWholeDigits) return Fail(text, "too long a time", error);
    if (n.Decimals == 0) return Fail(text, "a decimal point needs decimals after it", error);
    if (n.Decimals > MostDecimals)
      return Fail(text, "at most three decimals (milliseconds)", error);
    if (fields > 1) {
      // The first field escapes both checks, so "90:00" is a valid ninety minutes.
      if (n.WholeDigits != 2) return Fail(text, "give two digits after each colon (1:05)", error);
      if (n.Thousandths >= 60000)
        return Fail(text, "minutes and seconds after a colon go up to 59", error);
    }
    // Each further field makes the earlier ones worth 60 times more: "1:02:03" runs 1000, 62000,
    // 3723000.
    total = total * 60 + n.Thousandths;
    if (last) break;
    ++at;  // the colon
    if (fields == 3) return Fail(text, "at most hours:minutes:seconds", error);
  }
  milliseconds = total;
  return true;
}

// Numbers with units, largest unit first.
bool ParseUnits(std::string_view text, std::uint64_t& milliseconds, std::string& error) {
  struct Unit {
    std::string_view Name;
    std::uint64_t Milliseconds;
  };
  static const Unit Units[] = {{"h", 3600000}, {"m", 60000}, {"s", 1000}, {"ms", 1}};
  std::uint64_t total = 0;
  int lastUnit = -1;
  std::size_t at = 0;
  while (at < text.size()) {
    const Number n = ReadNumber(text, at);
    if (n.WholeDigits == 0)
      return Fail(text, std::string("not a length of time; ") + Accepted, error);
    if (n.WholeDigits > MostWholeDigits) return Fail(text, "too long a time", error);
    if (n.Decimals == 0) return Fail(text, "a decimal point needs decimals after it", error);
    if (n.Decimals > MostDecimals)
      return Fail(text, "at most three decimals (milliseconds)", error);
    // The unit: everything up to the next number.
    const std::size_t unitStart = at;
    while (at < text.size() && !IsDigit(text[at]) && text[at] != '.') ++at;
    const std::string_view name = text.substr(unitStart, at - unitStart);
    int unit = -1;
    // The whole name is compared, so "5ms" is not taken for minutes.
    for (int u = 0; u < 4; ++u)
      if (name == Units[u].Name) unit = u;
    if (unit < 0) {
      if (name.empty()) return Fail(text, "each number needs its unit (1m30s)", error);
      return Fail(text, "unknown unit " + Quoted(name) + " (use h, m, s or ms)", error);
    }
    // Units run from largest to smallest, so a rising index enforces both the order and the single
    // use.
    if (unit <= lastUnit)
      return Fail(text, "give the units in the order h, m, s, ms, each once", error);
    lastUnit = unit;
    const std::uint64_t product = n.Thousandths * Units[unit].Milliseconds;
    // The product is in thousandths of a millisecond: 1.5m gives 90000000, which is 90000 ms,
    // while 0.5ms gives 500 and is refused.
    if (product % 1000 != 0) return Fail(text, "nothing finer than a millisecond", error);
    total += product / 1000;
  }
  milliseconds = total;
  return true;
}

}  // namespace

bool ParseDuration(std::string_view text, std::uint64_t& milliseconds, std::string& error) {
  error.clear();
  if (text.empty()) {
    error = std::string("no time given; ") + Accepted;
    return false;
  }
  bool hasUnit = false;
  for (char c : text)
    if (!IsDigit(c) && c != '.' && c != ':') hasUnit = true;
  std::uint64_t value = 0;
  if (!(hasUnit ? ParseUnits(text, value, error) : ParseClock(text, value, error))) return false;
  if (value == 0) return Fail(text, "the time must be more than 0", error);
  milliseconds = value;
  return true;
}

std::uint64_t DurationToRefreshes(std::uint64_t milliseconds, std::uint32_t rateMilliHertz) {
  // milliseconds x mHz / 10^6, split so that the products cannot overflow;
  // a time too long for that is as good as no limit.
  const std::uint64_t seconds = milliseconds / 1000, rest = milliseconds % 1000;
  // Guards the product below; the zero test keeps the division valid, and a rate of 0 ends up as 1
  // refresh.
  if (rateMilliHertz != 0 && seconds > UINT64_MAX / rateMilliHertz) return UINT64_MAX;
  // What the whole seconds leave over is carried into the second term, so only the final result is
  // rounded down. 1500 ms at 59940 gives 59, and 940000 + 29970000 over a million adds 30: 89
  // refreshes.
  const std::uint64_t refreshes =
      (seconds * rateMilliHertz) / 1000 +
      ((seconds * rateMilliHertz) % 1000 * 1000 + rest * rateMilliHertz) / 1000000;
  return refreshes == 0 ? 1 : refreshes;
}

/*
 * Turns arbitrary bytes into text fit to print on one line. EscapeForOutput walks the input once:
 * ASCII is handled byte by byte, and at a higher byte Utf8SequenceLength decides whether a whole
 * character starts there. Characters above the C1 range are copied unchanged; the other high bytes
 * go through PutHex.
 */
#include "OutputEscaping.h"

namespace {

void PutHex(std::string& out, unsigned char byte) {
  static const char Digits[] = "0123456789abcdef";
  out += "\\x";
  out += Digits[byte >> 4];
  out += Digits[byte & 0x0F];
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `at` (2 to 4 bytes), or
// 0: no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at, unsigned& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned value = 0, least = 0;
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards would pass U+10FFFF, so the
  // ranges leave them out.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    least = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a sequence cut short.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  // The lead byte alone does not rule out overlong forms: E0 80 80 decodes to 0, below the 0x800
  // that three bytes need.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

}  // namespace

std::string EscapeForOutput(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if (c == '\\')
        out += "\\\\";
      else if (c == '\t')
        out += "\\t";
      else if (c == '\n')
        out += "\\n";
      else if (c == '\r')
        out += "\\r";
      else if (c < 0x20 || c == 0x7F)
        PutHex(out, c);
      else
        out += static_cast<char>(c);
      ++at;
      continue;
    }
    unsigned codePoint = 0;
    const std::size_t length = Utf8SequenceLength(text, at, codePoint);
    if (length == 0 || codePoint <= 0x9F) {
      // Not UTF-8, or one of the C1 controls (U+0080 to U+009F), which some
      // terminals obey like escape sequences: byte by byte.
      const std::size_t bytes = length == 0 ? 1 : length;
      // C2 9B decodes to 0x9B, so both bytes come out, as \xc2\x9b. A stray FF advances by one,
      // and decoding resumes at the next byte.
      for (std::size_t i = 0; i < bytes; ++i) PutHex(out, static_cast<unsigned char>(text[at + i]));
      at += bytes;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

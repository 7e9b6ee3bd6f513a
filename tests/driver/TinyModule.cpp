/*
 * Builds a silent one-pattern module in a string, appending each field in file order with the low
 * byte first, and writes it out in a single call.
 */
#include "TinyModule.h"

#include "support/TestFiles.h"

namespace {

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

}  // namespace

void WriteTinyModule(const std::string& path, int orders, int rows, int speed, int bpm) {
  const int channels = 2;
  std::string m = "Extended Module: ";
  m += std::string("tiny fixture").append(20 - 12, '\0');
  m += '\x1a';
  m += std::string("zolvi tests").append(20 - 11, '\0');
  Put16(m, 0x0104);
  // The count takes in this field itself: 4 bytes here, 16 for the eight 16-bit fields below and
  // 256 for the order table.
  Put32(m, 276);  // header size from here
  Put16(m, static_cast<unsigned>(orders));
  Put16(m, 0);  // restart position
  Put16(m, channels);
  Put16(m, 1);  // patterns
  Put16(m, 0);  // instruments
  Put16(m, 1);  // linear frequencies
  Put16(m, static_cast<unsigned>(speed));
  Put16(m, static_cast<unsigned>(bpm));
  for (int i = 0; i < 256; ++i) m += '\0';  // every order plays pattern 0
  Put32(m, 9);                              // pattern header length
  m += '\0';                                // packing type
  Put16(m, static_cast<unsigned>(rows));
  Put16(m, static_cast<unsigned>(rows * channels));
  // Each cell is one byte, so 128 rows of 2 channels take 256 bytes, the data size written just
  // above.
  m.append(static_cast<std::size_t>(rows * channels), '\x80');  // empty cells
  WriteFile(path, m);
}

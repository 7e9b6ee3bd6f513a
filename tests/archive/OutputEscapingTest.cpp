// The escaping of what pmtool prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutputEscaping.h"

namespace {

TEST(OutputEscaping, EscapesControlsBackslashesAndBrokenUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"boy.RAW", "boy.RAW"},
      {"", ""},
      {"two words, \"quoted\"", "two words, \"quoted\""},
      {"a\tb", "a\\tb"},
      {"line\nbreak", "line\\nbreak"},
      {"cr\rlf", "cr\\rlf"},
      {"back\\slash", "back\\\\slash"},
      {"\\x41", "\\\\x41"},  // the escape of a backslash cannot be mistaken for \xNN
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"bell\a", "bell\\x07"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      {"\x01\x1f", "\\x01\\x1f"},
      {"blåbær", "blåbær"},  // UTF-8 letters stay
      {"\xe2\x82\xac \xf0\x9f\x8e\xb5", "\xe2\x82\xac \xf0\x9f\x8e\xb5"},
      {"c1 \xc2\x9bm", "c1 \\xc2\\x9bm"},  // U+009B, the one-byte CSI, as UTF-8
      {"latin1 \xe5", "latin1 \\xe5"},     // not UTF-8
      {"raw \x9b", "raw \\x9b"},           // a lone continuation byte
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xf4\\x90\\x80\\x80"},
      {"cut short \xe2\x82", "cut short \\xe2\\x82"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(EscapeForOutput(text), shown) << shown;
}

}  // namespace

// The one writer of the start-up progress lines.
#include "base/ProgressLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The plain function pointer means the cases' lambdas can capture nothing. A line object dies
// inside write(), so whatever its destructor prints is captured too.
std::string Printed(void (*write)()) {
  testing::internal::CaptureStdout();
  write();
  return testing::internal::GetCapturedStdout();
}

TEST(ProgressLine, TitleMarksAndEndLabelMakeOneLine) {
  struct Case {
    const char* Name;
    void (*Write)();
    const char* Expected;
  };
  const Case cases[] = {
      {"a builder's line",
       [] {
         const CProgressLine line("Shading-");
         for (int i = 0; i < 3; ++i) line.Mark('.');
         line.End("-done");
       },
       "Shading-...-done\n"},
      {"no marks",
       [] {
         // Title and end label are joined as they are, which leaves two hyphens in a row.
         const CProgressLine line("RAW24-");
         line.End("-end");
       },
       "RAW24--end\n"},
      {"quiet: nothing at all",
       [] {
         const CProgressLine line("ExtractingRAW-", false);
         line.Mark('*');
         line.Flush();
         line.End("-PM.end");
       },
       ""},
      {"marks alone, as the compressor prints them",
       [] {
         // End is not called here and no newline is expected, so the newline belongs to End and
         // not to the destructor.
         const CProgressLine line(nullptr);
         line.Mark('.');
         line.Flush();
         line.Mark('.');
       },
       ".."},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed(c.Write), c.Expected) << c.Name;
}

}  // namespace

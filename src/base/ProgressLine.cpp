/*
 * Writes through stdout's buffer, so marks may stay unseen until Flush or End; the title may be
 * null, a shown End's label may not.
 */
#include "base/ProgressLine.h"

#include <cstdio>

CProgressLine::CProgressLine(const char* title, bool shown) : Shown(shown) {
  if (Shown && title) std::fputs(title, stdout);
}

void CProgressLine::Mark(char mark) const {
  if (Shown) std::fputc(mark, stdout);
}

void CProgressLine::Flush() const {
  if (Shown) std::fflush(stdout);
}

void CProgressLine::End(const char* label) const {
  if (!Shown) return;
  std::fputs(label, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

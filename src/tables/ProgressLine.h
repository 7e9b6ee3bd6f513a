#pragma once
// The start-up progress line of a builder: a title, one mark at fixed
// points of the work, then "-done", a newline and a flush.
#include <cstdio>

inline void ProgressTitle(const char* title) { std::fputs(title, stdout); }
inline void ProgressMark(const char* mark) { std::fputs(mark, stdout); }
inline void ProgressDone() {
  std::fputs("-done\n", stdout);
  std::fflush(stdout);
}

#include "driver/ConsoleKey.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

int ReadKeyWithoutEcho() {
  std::fflush(stdout);
  termios saved{};
  const bool terminal = isatty(0) && tcgetattr(0, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
  }
  unsigned char key = 0;
  const ssize_t n = read(0, &key, 1);
  if (terminal) tcsetattr(0, TCSANOW, &saved);
  return n == 1 ? key : 0;
}

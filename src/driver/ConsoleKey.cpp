/*
 * Reads a single key by switching a terminal to unbuffered, silent input for one blocking read,
 * then puts its saved settings back.
 */
#include "driver/ConsoleKey.h"

#include <termios.h>
#include <unistd.h>
#include <cstdio>

namespace {
constexpr unsigned char CtrlC = 3;
constexpr unsigned char Escape = 27;
}  // namespace

int ReadKeyWithoutEcho(int fd) {
  std::fflush(stdout);
  termios saved{};
  const bool terminal = isatty(fd) && tcgetattr(fd, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
  }
  unsigned char key = 0;
  const ssize_t n = read(fd, &key, 1);
  // Restored before the result is checked, so a failed read also leaves with the old settings.
  if (terminal) tcsetattr(fd, TCSANOW, &saved);
  if (n != 1) return 0;
  return terminal && key == CtrlC ? Escape : key;
}

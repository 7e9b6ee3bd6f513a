// The key at the refresh warning, read from a terminal without echo.
#include "driver/ConsoleKey.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Reads one key from a fresh pseudo-terminal; the key is typed once the
// terminal is out of line mode, as a user would type it.
int KeyTypedOnATerminal(char typed, termios& before, termios& during, termios& after) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  EXPECT_GE(slave, 0);
  EXPECT_EQ(tcgetattr(slave, &before), 0);
  int key = -1;
  std::thread reader([&] { key = ReadKeyWithoutEcho(slave); });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (tcgetattr(slave, &during) == 0 && (during.c_lflag & ICANON) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(write(master, &typed, 1), 1);
  // Where the terminal still turns Ctrl+C into a signal, the byte never
  // arrives: another key lets the reader end, and the test fail.
  if (during.c_lflag & ISIG) {
    EXPECT_EQ(write(master, "?", 1), 1);
  }
  reader.join();
  EXPECT_EQ(tcgetattr(slave, &after), 0);
  close(slave);
  close(master);
  return key;
}

TEST(ConsoleKey, OneKeyWithoutEchoAndCtrlCCountsAsEsc) {
  for (const auto& [typed, read] :
       {std::pair{'x', 'x'}, std::pair{'\x1b', '\x1b'}, std::pair{'\x03', '\x1b'}}) {
    termios before{}, during{}, after{};
    EXPECT_EQ(KeyTypedOnATerminal(typed, before, during, after), read) << int(typed);
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(after.c_lflag, before.c_lflag);
  }
  // Not a terminal: the byte as it comes, and 0 at the end of the input.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "\x03", 1), 1);
  close(fds[1]);
  EXPECT_EQ(ReadKeyWithoutEcho(fds[0]), 3);
  EXPECT_EQ(ReadKeyWithoutEcho(fds[0]), 0);
  close(fds[0]);
}

}  // namespace

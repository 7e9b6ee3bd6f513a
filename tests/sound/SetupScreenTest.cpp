#include "driver/sound/SetupScreen.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
const std::vector<std::string> Entries{"System default output", "Card", "No sound"};

// Runs the screen on a pipe holding `keys`; the drawing goes to a scratch file.
SetupResult RunWithKeys(const std::string& keys, int& selected, std::string* drawn = nullptr) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  EXPECT_EQ(write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(fds[1]);
  std::FILE* out = std::tmpfile();
  SetupResult result = RunSetupScreen(fds[0], out, Entries, selected);
  close(fds[0]);
  if (drawn) {
    std::rewind(out);
    char buffer[4096];
    drawn->assign(buffer, std::fread(buffer, 1, sizeof buffer, out));
  }
  std::fclose(out);
  return result;
}
}  // namespace

TEST(SetupScreen, KeysChooseConfirmOrLeave) {
  struct Case {
    const char* keys;
    SetupResult result;
    int selected;
  } cases[] = {
      {"\r", SetupResult::Confirmed, 0},
      {"\n", SetupResult::Confirmed, 0},
      {"\x1b[B\r", SetupResult::Confirmed, 1},
      {"\x1bOB\x1bOB\r", SetupResult::Confirmed, 2},
      {"\x1b[A\r", SetupResult::Confirmed, 2},
      {"\x1b[B\x1b[B\x1b[B\r", SetupResult::Confirmed, 0},
      {"3\r", SetupResult::Confirmed, 2},
      {"9x\r", SetupResult::Confirmed, 0},  // no ninth entry; other keys do nothing
      {"\x1b", SetupResult::Left, 0},
      {"\x1b[B\x1b", SetupResult::Left, 0},  // leaving keeps the earlier choice
      {"", SetupResult::Left, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    int selected = 0;
    EXPECT_EQ(RunWithKeys(c.keys, selected), c.result);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST(SetupScreen, ListsEveryEntryAndMarksTheChoice) {
  int selected = 0;
  std::string drawn;
  RunWithKeys("\x1b[B\r", selected, &drawn);
  EXPECT_NE(drawn.find(" > 1. System default output\n"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find(" > 2. Card\n"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("   3. No sound\n"), std::string::npos) << drawn;
  // Not a terminal: no screen-clearing escapes.
  EXPECT_EQ(drawn.find('\x1b'), std::string::npos);
}

TEST(SetupScreen, OnATerminalReadsRawKeysAndRestoresTheModes) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  // In line mode this would wait for a newline that never comes; the
  // screen must take the carriage return as Enter at once.
  const char keys[] = "\x1b[B\r";
  ASSERT_EQ(write(master, keys, 4), 4);
  std::FILE* out = std::tmpfile();
  int selected = 0;
  EXPECT_EQ(RunSetupScreen(slave, out, Entries, selected), SetupResult::Confirmed);
  EXPECT_EQ(selected, 1);
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // Ctrl+C is read as a key that leaves the screen, so that the terminal
  // gets its modes back rather than the process ending in raw mode. The
  // keys go in once the screen has put the terminal into raw mode: the
  // line discipline acts on Ctrl+C as it arrives.
  SetupResult result = SetupResult::Failed;
  std::thread screen([&] { result = RunSetupScreen(slave, out, Entries, selected); });
  termios during{};
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (tcgetattr(slave, &during) == 0 && (during.c_lflag & ICANON) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(during.c_lflag & ISIG);
  EXPECT_EQ(write(master, "\x03\r", 2), 2);
  screen.join();
  EXPECT_EQ(result, SetupResult::Left);
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  std::fclose(out);
  close(slave);
  close(master);
}

#include "driver/sound/SetupScreen.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {
enum class Key { Up, Down, Enter, Escape, Digit, Other, End, Error };
constexpr unsigned char CtrlC = 3;

// Puts a terminal into raw mode (no echo, one key at a time) and restores
// it on every way out.
class CRawTerminal {
 public:
  explicit CRawTerminal(int fd) : Fd(fd) {
    if (!isatty(fd) || tcgetattr(fd, &Saved) != 0) return;
    termios raw = Saved;
    // Ctrl+C comes in as a key and leaves the screen: as a signal it would
    // end the process with the terminal still in raw mode.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    Active = tcsetattr(fd, TCSANOW, &raw) == 0;
  }
  ~CRawTerminal() {
    if (Active) tcsetattr(Fd, TCSANOW, &Saved);
  }
  CRawTerminal(const CRawTerminal&) = delete;
  CRawTerminal& operator=(const CRawTerminal&) = delete;
  bool IsTerminal() const { return Active; }

 private:
  int Fd;
  termios Saved{};
  bool Active = false;
};

// One byte; 0 at end of input, -1 on error.
int ReadByte(int fd, unsigned char& byte) {
  for (;;) {
    ssize_t n = read(fd, &byte, 1);
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return -1;
  }
}

// Whether more input follows within a moment: tells a lone Esc key from
// the start of an arrow key's escape sequence.
bool MoreInputFollows(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 50) > 0;
}

Key ReadKey(int fd, int& digit) {
  unsigned char c = 0;
  int got = ReadByte(fd, c);
  if (got <= 0) return got == 0 ? Key::End : Key::Error;
  if (c == '\r' || c == '\n') return Key::Enter;
  if (c >= '1' && c <= '9') {
    digit = c - '0';
    return Key::Digit;
  }
  if (c == CtrlC) return Key::Escape;
  if (c != 27) return Key::Other;
  if (!MoreInputFollows(fd)) return Key::Escape;
  unsigned char bracket = 0;
  if (ReadByte(fd, bracket) <= 0) return Key::Escape;
  if (bracket != '[' && bracket != 'O') return Key::Escape;
  unsigned char code = 0;
  if (ReadByte(fd, code) <= 0) return Key::Other;
  if (code == 'A') return Key::Up;
  if (code == 'B') return Key::Down;
  return Key::Other;
}

void Draw(std::FILE* out, bool terminal, const std::vector<std::string>& entries, int selected) {
  if (terminal) std::fputs("\x1b[H\x1b[2J", out);
  std::fputs("Sound setup\n\nSelect the sound output:\n\n", out);
  for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    std::fprintf(out, " %s %d. %s\n", i == selected ? ">" : " ", i + 1, entries[i].c_str());
  std::fputs("\nUp/Down or the number to choose, Enter to confirm, Esc to leave\n", out);
  std::fflush(out);
}
}  // namespace

SetupResult RunSetupScreen(int inputFd, std::FILE* out, const std::vector<std::string>& entries,
                           int& selected) {
  const int count = static_cast<int>(entries.size());
  if (count == 0) return SetupResult::Failed;
  if (selected < 0 || selected >= count) selected = 0;
  CRawTerminal terminal(inputFd);
  int shown = selected;
  Draw(out, terminal.IsTerminal(), entries, shown);
  for (;;) {
    int digit = 0;
    switch (ReadKey(inputFd, digit)) {
      case Key::Up:
        shown = (shown + count - 1) % count;
        break;
      case Key::Down:
        shown = (shown + 1) % count;
        break;
      case Key::Digit:
        if (digit > count) continue;
        shown = digit - 1;
        break;
      case Key::Enter:
        selected = shown;
        return SetupResult::Confirmed;
      case Key::Escape:
      case Key::End:
        return SetupResult::Left;
      case Key::Error:
        return SetupResult::Failed;
      case Key::Other:
        continue;
    }
    Draw(out, terminal.IsTerminal(), entries, shown);
  }
}

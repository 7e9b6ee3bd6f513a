/*
 * Runs a program to its end for the tests and returns its exit status with all it wrote, and
 * provides the file helpers and the small XM module the tests need. A run gets a temporary
 * directory of its own for its three standard streams, so runs on several threads do not mix their
 * output. The child is started with an edited copy of the environment, polled until it ends or its
 * time is up, and only then are its output files read and removed.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

namespace {

// Low byte first, as XM files store numbers: 0x0104 becomes the bytes 04 01.
void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

}  // namespace

// Gives an empty string when the directory cannot be made. mkdtemp writes the chosen name over the
// X's, hence the writable, null-terminated copy.
std::string MakeTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zolvi-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return {};
  return name.data();
}

// A file that cannot be opened reads as empty text, the same as an empty file. Zero bytes are
// kept, so it serves for binary files too.
std::string ReadFile(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return text;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// True for a directory as well; a link counts only if its target exists.
bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Builds a silent module, with one empty pattern and no instruments, whose length is set by the
// arguments. A tick lasts 2.5 / bpm seconds, so 24 orders of 128 rows at speed 6 and 125 bpm last
// 24 * 128 * 6 * 0.02 = 368.64 s.
void WriteTinyModule(const std::string& path, int orders, int rows, int speed, int bpm) {
  const int channels = 2;
  std::string m = "Extended Module: ";
  // Names are fixed 20-byte fields: 12 letters here and 8 zeros.
  m += std::string("tiny fixture").append(20 - 12, '\0');
  m += '\x1a';
  m += std::string("zolvi tests").append(20 - 11, '\0');
  Put16(m, 0x0104);
  // Counts this 4-byte field, eight 2-byte fields and the 256-byte order table: 4 + 16 + 256. It
  // must change with them, or the pattern is looked for in the wrong place.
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
  // Packed size in bytes, one per cell: 128 rows of 2 channels give 256.
  Put16(m, static_cast<unsigned>(rows * channels));
  m.append(static_cast<std::size_t>(rows * channels), '\x80');  // empty cells
  WriteFile(path, m);
}

ProgramResult RunProgram(const ProgramRunOptions& options) {
  ProgramResult result;
  const std::string dir = MakeTempDir();
  const std::string in = dir + "/in", out = dir + "/out", err = dir + "/err";
  WriteFile(in, options.Input);

  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  // A variable without a value is taken out of the child's environment, which differs from setting
  // it to empty text.
  for (const auto& [key, value] : options.Env) {
    if (value)
      env[key] = *value;
    else
      env.erase(key);
  }
  std::vector<std::string> envText;
  for (const auto& [key, value] : env) envText.push_back(key + "=" + value);
  // These point into the strings of envText and args, so both lists must be complete before the
  // pointers are taken and must outlive the spawn.
  std::vector<char*> envp, argv;
  for (auto& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options.Args;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files rather than pipes: a child that writes a lot cannot block on a full pipe while the loop
  // below only polls.
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Its own process group, so that a run that hangs can be ended whole.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered as the child's pid, which the kill below relies on.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    result.Err = std::string("cannot start: ") + std::strerror(rc);
    return result;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.TimeoutSeconds);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      // A child ended by a signal has no exit status and is given -1.
      result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // The negative pid reaches the whole group, including children the program started itself.
      // The wait after it then collects the killed child.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.Out = ReadFile(out);
  result.Err = ReadFile(err);
  // rmdir removes only an empty directory, so the files go first.
  for (const std::string& f : {in, out, err}) unlink(f.c_str());
  rmdir(dir.c_str());
  return result;
}

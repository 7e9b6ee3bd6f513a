/*
 * Starts an external program with its output sent to a log, feeds it through an optional pipe and
 * collects its exit code. StartChild fills a ChildProcess with the pid and the pipe's write end,
 * and WriteAll can push data into that end. WaitChild or KillChild then closes the pipe and reaps
 * the process, resetting both fields to -1.
 */
#include "display/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

bool ProgramOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) path = "/usr/bin:/bin";
  std::string dirs(path);
  std::size_t start = 0;
  // The <= lets a trailing colon count as an empty entry: "/usr/bin:" has size 9, so the second
  // pass starts at 9 and tries ".".
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry means the current directory.
    const std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");
    const std::string candidate = dir + "/" + program;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

ChildProcess StartChild(const std::vector<std::string>& argv, const std::string& logPath,
                        bool withPipe, std::string& error) {
  ChildProcess child;
  int fds[2] = {-1, -1};
  // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
  // open and never see end of file.
  if (withPipe && pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  // The child reads its input on descriptor 3, since 0 is /dev/null.
  if (withPipe) posix_spawn_file_actions_adddup2(&actions, fds[0], 3);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // A group of its own: Ctrl+C at the terminal goes to the program, which
  // then finishes the recording, and not to the encoder in the middle of it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  // The result is the error number itself; errno is not used. argv must hold at least the program
  // name.
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (withPipe) close(fds[0]);
  if (rc != 0) {
    if (withPipe) close(fds[1]);
    error = rc == ENOENT ? "the " + argv[0] +
                               " program was not found; install it (on Debian: apt-get install " +
                               argv[0] + ")"
                         : "cannot start " + argv[0] + ": " + std::strerror(rc);
    return child;
  }
  // A larger pipe lets the show run ahead of the encoder by a few frames.
  if (withPipe) fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  child.Pid = pid;
  child.Input = withPipe ? fds[1] : -1;
  return child;
}

// Returns the exit code, or -1 when there is no child, waiting fails or a signal ended it.
int WaitChild(ChildProcess& child) {
  // Closing comes first: a child reading until end of file would otherwise never exit, and waitpid
  // would block.
  if (child.Input >= 0) {
    close(child.Input);
    child.Input = -1;
  }
  if (child.Pid < 0) return -1;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(child.Pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // A reaped pid may be reused, so a later KillChild must not signal it.
  child.Pid = -1;
  if (r < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void KillChild(ChildProcess& child) {
  if (child.Pid >= 0) kill(child.Pid, SIGKILL);
  WaitChild(child);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // A pipe may take only part of the data, so the loop continues from what was accepted.
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

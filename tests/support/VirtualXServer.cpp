/*
 * Starts Xvfb, lets it choose a free display and learns the number through a pipe. The constructor
 * returns once the number has come or the wait has failed, in which case Display stays empty; the
 * destructor ends the process in both cases.
 */
#include "support/VirtualXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <vector>

extern "C" char** environ;

namespace {
// The number and a newline, written when the server is ready; nothing (the
// pipe closes) when it fails to start.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Waits in short steps so that the deadline is checked; "99" and a newline become ":99".
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) return {};
    if (c == '\n') return number.empty() ? std::string{} : ":" + number;
    number += c;
  }
  return {};
}
}  // namespace

CVirtualXServer::CVirtualXServer(const std::string& fbdir, const std::string& log) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 3 must match the -displayfd argument below. The pipe's own descriptors close on
  // exec.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Comes after 1 is opened, so that errors go to the same log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> args = {"Xvfb",        "-displayfd", "3",         "-screen", "0",
                                   "1024x768x24", "-br",        "-nolisten", "tcp"};
  if (!fbdir.empty()) {
    args.push_back("-fbdir");
    args.push_back(fbdir);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&Pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) Pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While we held this end open, a server that died would not bring the end of the stream, and the
  // read would wait out its 30 seconds.
  close(fds[1]);
  if (Pid > 0) Display = ReadDisplayNumber(fds[0]);
  close(fds[0]);
}

CVirtualXServer::~CVirtualXServer() {
  if (Pid <= 0) return;
  kill(Pid, SIGTERM);
  int status = 0;
  // Reaps the child, so the server is gone when the destructor returns.
  waitpid(Pid, &status, 0);
}

/*
 * Starts a program with its standard streams redirected and follows it by process id until its
 * status is collected. Running, Wait and Stop all learn of the end through Reap, which records it
 * once; after that the system may reuse the id, so it must not be waited for or signalled again.
 * Stop also closes the pipe and forgets the id, which makes a later Stop or the destructor do
 * nothing.
 */
#include "support/BackgroundProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "support/ProgramRun.h"

CBackgroundProcess::CBackgroundProcess(const BackgroundOptions& options) {
  if (options.Args.empty()) return;
  int pipeEnds[2] = {-1, -1};
  // Close-on-exec keeps the pipe's own descriptors out of started programs; the copy made on
  // descriptor 1 stays open.
  if (options.PipeOutput && pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  const std::string log = options.LogPath.empty() ? "/dev/null" : options.LogPath;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Actions run in the order added, so descriptor 2 is already the log when it is copied to 1.
  if (options.PipeOutput)
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  else
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
  CSpawnArrays arrays(options.Args, options.Env);
  if (posix_spawnp(&Pid, arrays.Argv()[0], &actions, nullptr, arrays.Argv(), arrays.Envp()) != 0)
    Pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (options.PipeOutput) {
    // While this copy of the writing end stayed open, a reader would never see end of file.
    close(pipeEnds[1]);
    if (Pid > 0)
      Output = pipeEnds[0];
    else
      close(pipeEnds[0]);
  }
}

CBackgroundProcess::CBackgroundProcess(CBackgroundProcess&& other) noexcept
    : Pid(std::exchange(other.Pid, -1)),
      Output(std::exchange(other.Output, -1)),
      Ended(other.Ended),
      Status(other.Status) {}

CBackgroundProcess& CBackgroundProcess::operator=(CBackgroundProcess&& other) noexcept {
  if (this != &other) {
    // Ends the process held so far, whose id would otherwise be lost.
    Stop();
    Pid = std::exchange(other.Pid, -1);
    Output = std::exchange(other.Output, -1);
    Ended = other.Ended;
    Status = other.Status;
  }
  return *this;
}

bool CBackgroundProcess::Reap(int options) {
  if (Pid <= 0 || Ended) return Ended;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(Pid, &status, options);
  } while (r < 0 && errno == EINTR);
  // With WNOHANG, 0 means still running. An error counts as ended with status -1, or Wait would
  // poll on to its deadline.
  if (r == Pid || r < 0) {
    Ended = true;
    Status = r == Pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return Ended;
}

bool CBackgroundProcess::Running() { return Pid > 0 && !Reap(WNOHANG); }

int CBackgroundProcess::Wait(int seconds) {
  if (Pid <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!Reap(WNOHANG) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Ended ? Status : -1;
}

int CBackgroundProcess::Stop(int signal, int seconds) {
  if (Pid <= 0) return -1;
  if (!Reap(WNOHANG)) {
    kill(Pid, signal);
    // Wait also gives -1 for a process ended by a signal; Ended tells that from a timeout.
    if (Wait(seconds) < 0 && !Ended) {
      kill(Pid, SIGKILL);
      Reap(0);
    }
  }
  if (Output >= 0) close(Output);
  Output = -1;
  const int status = Status;
  Pid = -1;
  return status;
}

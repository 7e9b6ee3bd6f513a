#pragma once
// Runs a piece of a test in a forked child and collects what it printed on
// standard output and its exit status: for code that ends the process.
// (A whole program is run with RunProgram of ProgramRun.h.)
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <string>

struct ChildResult {
  int Status = -1;  // exit status, or -1 when it did not exit normally
  std::string Output;
};

template <typename Body>
ChildResult RunInChild(Body body) {
  std::fflush(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return {};
  }
  if (pid == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[1]);
    const int status = body();
    std::fflush(nullptr);
    _exit(status);
  }
  close(pipeEnds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    result.Output.append(buffer, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

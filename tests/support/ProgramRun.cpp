/*
 * Starts a child with posix_spawnp, waits for it under a time limit and returns its exit status
 * and output. CSpawnArrays holds the argument and environment strings for the call, with the
 * environment built by EnvironmentWith. Input and output pass through files in a temporary
 * directory that lasts as long as the RunProgram call, so the results are read back before it
 * returns.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "support/TempDir.h"
#include "support/TestFiles.h"

extern char** environ;

std::vector<std::string> EnvironmentWith(
    const std::map<std::string, std::optional<std::string>>& changes) {
  // One value per key, sorted by key; an entry of ours without '=' is dropped.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  for (const auto& [key, value] : changes) {
    if (value)
      env[key] = *value;
    else
      env.erase(key);
  }
  std::vector<std::string> text;
  for (const auto& [key, value] : env) text.push_back(key + "=" + value);
  return text;
}

CSpawnArrays::CSpawnArrays(const std::vector<std::string>& args,
                           const std::map<std::string, std::optional<std::string>>& envChanges)
    : Args(args), Env(EnvironmentWith(envChanges)) {
  // The pointers aim into the strings of Args and Env, so both must be complete by now and stay
  // unchanged afterwards. The closing null pointers mark the ends of the arrays.
  for (auto& s : Args) ArgPointers.push_back(s.data());
  ArgPointers.push_back(nullptr);
  for (auto& s : Env) EnvPointers.push_back(s.data());
  EnvPointers.push_back(nullptr);
}

ProgramResult RunProgram(const ProgramRunOptions& options) {
  ProgramResult result;
  if (options.Args.empty()) {
    result.Err = "no program to run";
    return result;
  }
  // The streams go through files: nothing to drain while the child runs,
  // however much it writes.
  const CTempDir files("run");
  if (files.Path().empty()) {
    result.Err = "no temporary directory for the run";
    return result;
  }
  const std::string in = files / "in", out = files / "out", err = files / "err";
  WriteFile(in, options.Input);

  CSpawnArrays arrays(options.Args, options.Env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in this order in the child: the files are opened before the directory changes,
  // so a relative path would still be resolved against our directory.
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!options.WorkingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.WorkingDirectory.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose number is the child's own pid; the kill of -pid below depends
  // on it.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  const int rc =
      posix_spawnp(&pid, arrays.Argv()[0], &actions, &attr, arrays.Argv(), arrays.Envp());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    // posix_spawnp returns the error number, so the text comes from rc and not from errno.
    result.Err = "cannot start " + options.Args[0] + ": " + std::strerror(rc);
    return result;
  }

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.TimeoutSeconds);
  bool timedOut = false;
  int status = 0;
  for (;;) {
    // Does not block, so that the deadline is looked at about every 10 ms.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (r < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > deadline) {
      // The negative pid reaches the whole group. The wait that follows reaps the child, and
      // Status keeps its -1.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // After a timeout too, whatever the child had written by then is returned.
  result.Out = ReadFile(out);
  result.Err = ReadFile(err);
  if (timedOut)
    result.Err += "\n[" + options.Args[0] + " ended after " +
                  std::to_string(options.TimeoutSeconds) + " s without finishing]\n";
  return result;
}

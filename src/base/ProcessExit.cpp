/*
 * Takes the hook out before calling it, so a hook that itself calls EndProcess cannot run twice.
 */
#include "base/ProcessExit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<ProcessExitHook> Hook{nullptr};
}

void SetProcessExitHook(ProcessExitHook hook) { Hook.store(hook); }

void EndProcess(int status) {
  if (ProcessExitHook hook = Hook.exchange(nullptr)) hook();
  std::fflush(stdout);
  std::exit(status);
}

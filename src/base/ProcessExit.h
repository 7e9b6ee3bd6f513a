#pragma once
// The one way the process ends early (a loader failure, a missing pack, no
// display mode). A hook set by the main routine runs first, once, so that
// the sound kit is closed before the process goes.
using ProcessExitHook = void (*)();

void SetProcessExitHook(ProcessExitHook hook);
[[noreturn]] void EndProcess(int status);

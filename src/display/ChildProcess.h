#pragma once
// Starting a helper program (ffmpeg) without a shell: the arguments go to it
// as they are, and nothing in them is ever interpreted.
#include <sys/types.h>
#include <string>
#include <vector>

// True when `program` names an executable file in a directory of PATH.
bool ProgramOnPath(const char* program);

struct ChildProcess {
  pid_t Pid = -1;
  int Input = -1;  // write end of a pipe the child reads as its fd 3, or -1
};

// Starts argv[0] (looked up on PATH) with stdin and stdout on /dev/null and
// stderr into `logPath`. With `withPipe`, the child reads the pipe as fd 3.
// On failure returns Pid -1 and sets `error`.
ChildProcess StartChild(const std::vector<std::string>& argv, const std::string& logPath,
                        bool withPipe, std::string& error);
// Waits for the child; its exit status, or -1 when it did not exit normally.
int WaitChild(ChildProcess& child);
// Ends the child at once (for an abandoned recording).
void KillChild(ChildProcess& child);
// Writes all of `size` bytes to `fd`; false when the reader has gone.
bool WriteAll(int fd, const void* data, std::size_t size);

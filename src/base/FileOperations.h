#pragma once
// The few file operations that need more care than a plain fopen: opening
// only what is a regular file, creating without ever truncating, replacing
// or creating a file whole so that a crash, a kill or a full disk never
// leaves it half written, and the lock that keeps two editors of one file
// from undoing each other. Each hands back a buffered stream (binary mode,
// closed on exec so that no child process inherits it). A failure leaves
// its reason in errno.
#include "base/FileHandle.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// An existing regular file (links followed), for reading bytes as stored.
// Null when it is missing, cannot be read, or is something else: a
// directory, a device or a pipe, which could block the caller or never end
// (errno EISDIR for a directory, EINVAL for the others).
FileHandle OpenRegularForReading(const char* path);
// The same for reading and writing ("r+b"): null with errno ENOENT when
// nothing is there, EACCES or EROFS when it cannot be written, and EISDIR or
// EINVAL for what is no regular file. Never blocks on the open.
FileHandle OpenRegularForUpdate(const char* path);

// What is at `path` when it is there but no regular file (links followed):
// "a directory", "a named pipe", "a device", "a socket"; empty for a regular
// file or when nothing is there.
const char* NonRegularFileKind(const char* path);

// A new file, open for reading and writing, made only when nothing of that
// name exists: an existing file is never truncated. Null otherwise.
FileHandle CreateExclusive(const char* path, unsigned permissions = 0666);

// The length of an open file in bytes, or -1.
std::int64_t FileLength(std::FILE* file);
// Its permission bits, or -1.
int FilePermissions(std::FILE* file);

// The path with every symbolic link in it resolved, or the path as given
// when it cannot be resolved (it does not exist yet, for example).
std::string ResolvedPath(const char* path);

// How a whole file is written before it takes its name.
//
// Where the filesystem allows it the new file is made without a name
// (O_TMPFILE in the target's directory): a process killed while writing
// leaves nothing behind, since the file goes with its last descriptor. It
// is given a name (linkat through /proc/self/fd) only once it is written
// whole and on the disk. Elsewhere, and for the moment between that link
// and the rename, the file carries a temporary name: a prefix, the writer's
// process id and six random characters ("zolvi.pm.tmp-1234-a8Xk2Q"), so
// that the leftovers of a writer that was killed can be told from the file
// of one still writing, and removed (RemoveDeadTemporaries).
//
// The prefix used when none is given: `target` + ".tmp-".
std::string TemporaryPrefixFor(const std::string& target);

// Removes the temporary files named `prefix` + pid + "-" + six characters
// whose process no longer runs (a pid that runs, ours included, or that
// belongs to another user's process, is kept). Returns how many went.
// Call it where no other writer of the same names can be at work, or where
// a writer that lost its file only fails (it then reports an error).
int RemoveDeadTemporaries(const std::string& prefix);

// Replaces `target` whole: `write` fills a new file in the same directory,
// which gets `permissions`, goes to the disk (fsync) and is renamed over
// `target` only once it is written whole. A link at `target` is itself
// replaced. The replacement comes back open for update, positioned where
// `write` left it; on any failure the result is null, nothing of the new
// file is left and `target` is untouched.
FileHandle WriteReplacement(const std::string& target, unsigned permissions,
                            const std::function<bool(std::FILE*)>& write,
                            const std::string& temporaryPrefix = {});
// As `permissions` for WriteReplacement: those a newly created file gets,
// 0666 less the umask.
constexpr unsigned AsNewFile = ~0u;

// Creates `target` whole: as WriteReplacement, but the new file (with
// `permissions` less the umask, as a plain create gives) takes the name only
// when nothing of that name exists; otherwise the result is null with
// errno EEXIST and the existing file is untouched. A killed process leaves
// no file or a whole one, never an empty or a half written one.
FileHandle CreateWhole(const std::string& target, unsigned permissions,
                       const std::function<bool(std::FILE*)>& write,
                       const std::string& temporaryPrefix = {});

// For tests of the other road: 0 makes every new file carry a temporary
// name from the start, as on a filesystem without O_TMPFILE. Default 1.
void UseUnnamedTemporaries(int use);

// An exclusive lock for the read-modify-write of a file that is replaced by
// rename (WriteReplacement): an advisory lock (flock) on the file itself.
// Since a replacement is a new file, the lock comes with the file that the
// path names at that moment: an editor that waited for the lock of a file
// that another editor has replaced meanwhile holds the lock of a file that
// is gone. So once the lock is held, the path is checked to still name the
// locked file (device and inode), and when it does not, the newer file is
// opened and locked instead. The lock is released when the object goes (or
// by Release); closing the caller's stream does not release it.
class CReplaceLock {
 public:
  CReplaceLock() = default;
  ~CReplaceLock() { Release(); }
  CReplaceLock(const CReplaceLock&) = delete;
  CReplaceLock& operator=(const CReplaceLock&) = delete;

  // `file` is open on what `path` named when it was opened. 1 when the lock
  // is held and `path` names the locked file: `file` itself, or the newer
  // file that `path` names now, which then comes back in `newer`, open for
  // update. 0 otherwise, with errno set: EWOULDBLOCK when `wait` is 0 and
  // another holds the lock, ENOENT when nothing has the name any more.
  // `beforeWaiting` runs once, when the lock is taken and the call is about
  // to wait for it.
  int Acquire(const char* path, std::FILE* file, FileHandle& newer, int wait,
              const std::function<void()>& beforeWaiting = {});
  void Release();
  int IsHeld() const { return Fd >= 0; }

 private:
  int Fd = -1;  // our own descriptor of the locked file: the lock lives as long as it
};

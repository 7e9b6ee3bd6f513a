#include "base/FileOperations.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

std::atomic<int> UnnamedTemporaries{1};

// The stream over `fd`, which it then owns; null (and `fd` closed) when no
// stream can be made.
FileHandle StreamOver(int fd, const char* mode) {
  std::FILE* stream = ::fdopen(fd, mode);
  if (!stream) {
    const int why = errno;
    ::close(fd);
    errno = why;
  }
  return FileHandle(stream);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// After a rename the directory entry is what changed; a failure here leaves
// the new file in place (only less sure to survive a power cut), so it is
// not reported.
void SyncDirectoryOf(const std::string& path) {
  const int why = errno;
  const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    static_cast<void>(::fsync(fd));
    ::close(fd);
  }
  errno = why;
}

FileHandle OpenRegular(const char* path, int access, const char* mode) {
  if (!path) {
    errno = EINVAL;
    return nullptr;
  }
  // Not blocking on the open itself, which a pipe without a writer would.
  const int fd = ::open(path, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return nullptr;
  }
  return StreamOver(fd, mode);
}

// Six letters or digits, different from call to call and process to
// process; they only have to make a clash with a name in use unlikely (a
// clash is seen and another name tried).
std::string RandomCharacters() {
  static std::atomic<std::uint64_t> calls{0};
  std::uint64_t x =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++calls * 0x9E3779B97F4A7C15ull);
  // splitmix64's finaliser spreads every input bit over the result.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string text;
  for (int i = 0; i < 6; ++i) {
    text += Alphabet[x % 62];
    x /= 62;
  }
  return text;
}

std::string TemporaryName(const std::string& prefix) {
  return prefix + std::to_string(::getpid()) + "-" + RandomCharacters();
}

bool IsTemporaryNameAfter(const std::string& name, const std::string& prefix, pid_t& pid) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() != dash + 7) return false;
  long value = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return false;
    value = value * 10 + (rest[i] - '0');
  }
  for (std::size_t i = dash + 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  pid = static_cast<pid_t>(value);
  return pid > 0;
}

// A file being written: unnamed (O_TMPFILE) or under a temporary name.
struct NewFile {
  FileHandle Stream;
  int Fd = -1;
  std::string Name;  // empty while it has none
};

// A new, empty file in `target`'s directory with `mode` (less the umask).
bool OpenNewFile(const std::string& target, unsigned mode, const std::string& prefix,
                 NewFile& file) {
  if (UnnamedTemporaries.load()) {
    const int fd = ::open(DirectoryOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    // The link that names it at the end goes through /proc: without that
    // the file could never get a name, so the other road is taken.
    struct stat made {
    }, proc{};
    if (fd >= 0 && ::fstat(fd, &made) == 0 &&
        ::stat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &proc) == 0 &&
        made.st_dev == proc.st_dev && made.st_ino == proc.st_ino) {
      file.Stream = StreamOver(fd, "w+b");
      file.Fd = fd;
      return static_cast<bool>(file.Stream);
    }
    if (fd >= 0) ::close(fd);
  }
  // No unnamed files here (or not for us): a temporary name from the start.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(prefix.empty() ? TemporaryPrefixFor(target) : prefix);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    file.Stream = StreamOver(fd, "w+b");
    if (!file.Stream) {
      const int why = errno;
      ::unlink(name.c_str());
      errno = why;
      return false;
    }
    file.Fd = fd;
    file.Name = std::move(name);
    return true;
  }
  return false;
}

// Fills the file and puts it on the disk; errno says why when it fails.
bool FillNewFile(NewFile& file, const std::function<bool(std::FILE*)>& write) {
  errno = 0;
  if (write(file.Stream.get()) && std::fflush(file.Stream.get()) == 0 && ::fsync(file.Fd) == 0)
    return true;
  if (errno == 0) errno = EIO;  // a writer that failed without a reason of the system's
  return false;
}

bool LinkUnnamedAs(const NewFile& file, const std::string& name) {
  const std::string proc = "/proc/self/fd/" + std::to_string(file.Fd);
  return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Gives an unnamed file a temporary name, just before it is renamed.
bool NameUnnamedFile(NewFile& file, const std::string& prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(prefix);
    if (LinkUnnamedAs(file, name)) {
      file.Name = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The file that failed goes; errno keeps the reason of the failure.
FileHandle Abandon(NewFile& file) {
  const int why = errno;
  if (!file.Name.empty()) ::unlink(file.Name.c_str());
  file.Stream.reset();
  errno = why;
  return nullptr;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE  // not in every C library (a browser's has none)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
#endif
  // A filesystem without that kind of rename: a second link never replaces
  // either. Until the temporary name goes the file has two names; a kill
  // then leaves the temporary one to the clean-up.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// The lock, waiting for it unless `wait` is 0.
bool LockExclusive(int fd, int wait, const std::function<void()>& beforeWaiting, bool& announced) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) break;
  }
  if (errno != EWOULDBLOCK) return false;
  if (!wait) return false;
  if (!announced && beforeWaiting) {
    announced = true;
    beforeWaiting();
  }
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

FileHandle OpenRegularForReading(const char* path) { return OpenRegular(path, O_RDONLY, "rb"); }

FileHandle OpenRegularForUpdate(const char* path) { return OpenRegular(path, O_RDWR, "r+b"); }

const char* NonRegularFileKind(const char* path) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

FileHandle CreateExclusive(const char* path, unsigned permissions) {
  if (!path) return nullptr;
  const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
  if (fd < 0) return nullptr;
  FileHandle file = StreamOver(fd, "r+b");
  if (!file) ::unlink(path);  // made just now, and empty
  return file;
}

std::int64_t FileLength(std::FILE* file) {
  struct stat st {};
  if (!file || ::fstat(::fileno(file), &st) != 0) return -1;
  return st.st_size;
}

int FilePermissions(std::FILE* file) {
  struct stat st {};
  if (!file || ::fstat(::fileno(file), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

std::string ResolvedPath(const char* path) {
  if (!path) return {};
  const int why = errno;
  char* resolved = ::realpath(path, nullptr);
  errno = why;
  if (!resolved) return path;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

std::string TemporaryPrefixFor(const std::string& target) { return target + ".tmp-"; }

int RemoveDeadTemporaries(const std::string& prefix) {
  const int why = errno;
  const std::size_t slash = prefix.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
  const std::string namePrefix = prefix.substr(directory.size());
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) {
    errno = why;
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    pid_t pid = 0;
    if (!IsTemporaryNameAfter(entry->d_name, namePrefix, pid) || pid == ::getpid()) continue;
    // Gone is only what kill says is gone: a process of another user
    // (EPERM) still runs.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string path = directory + entry->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
      ++removed;
  }
  ::closedir(dir);
  errno = why;
  return removed;
}

FileHandle WriteReplacement(const std::string& target, unsigned permissions,
                            const std::function<bool(std::FILE*)>& write,
                            const std::string& temporaryPrefix) {
  const std::string prefix = temporaryPrefix.empty() ? TemporaryPrefixFor(target) : temporaryPrefix;
  NewFile file;
  const bool asNew = permissions == AsNewFile;
  if (!OpenNewFile(target, asNew ? 0666 : 0600, prefix, file)) return nullptr;
  if ((!asNew && ::fchmod(file.Fd, permissions) != 0) || !FillNewFile(file, write))
    return Abandon(file);
  // A name cannot be linked over an existing one: the written file gets a
  // temporary name first, and the rename then replaces the target at once.
  if (file.Name.empty() && !NameUnnamedFile(file, prefix)) return Abandon(file);
  if (std::rename(file.Name.c_str(), target.c_str()) != 0) return Abandon(file);
  SyncDirectoryOf(target);
  return std::move(file.Stream);
}

FileHandle CreateWhole(const std::string& target, unsigned permissions,
                       const std::function<bool(std::FILE*)>& write,
                       const std::string& temporaryPrefix) {
  const std::string prefix = temporaryPrefix.empty() ? TemporaryPrefixFor(target) : temporaryPrefix;
  NewFile file;
  if (!OpenNewFile(target, permissions, prefix, file)) return nullptr;
  if (!FillNewFile(file, write)) return Abandon(file);
  // A link to a name that is taken fails (EEXIST): it never replaces.
  const bool named =
      file.Name.empty() ? LinkUnnamedAs(file, target) : RenameWithoutReplacing(file.Name, target);
  if (!named) return Abandon(file);
  SyncDirectoryOf(target);
  return std::move(file.Stream);
}

void UseUnnamedTemporaries(int use) { UnnamedTemporaries.store(use ? 1 : 0); }

int CReplaceLock::Acquire(const char* path, std::FILE* file, FileHandle& newer, int wait,
                          const std::function<void()>& beforeWaiting) {
  Release();
  if (!path || !file) {
    errno = EBADF;
    return 0;
  }
  FileHandle fresh;
  bool announced = false;
  // Each round follows one replacement by another editor; so many in a row
  // while we wait would be a file that something keeps renaming.
  for (int round = 0; round < 1000; ++round) {
    std::FILE* candidate = fresh ? fresh.get() : file;
    const int fd = ::fcntl(::fileno(candidate), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return 0;
    if (!LockExclusive(fd, wait, beforeWaiting, announced)) {
      const int why = errno;
      ::close(fd);
      errno = why;
      return 0;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || ::stat(path, &named) != 0) {
      const int why = errno;
      ::flock(fd, LOCK_UN);
      ::close(fd);
      errno = why;
      return 0;
    }
    if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      Fd = fd;
      newer = std::move(fresh);
      return 1;
    }
    // Replaced while we waited: this lock guards nothing any more.
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fresh = OpenRegularForUpdate(path);
    if (!fresh) return 0;
  }
  errno = EAGAIN;
  return 0;
}

void CReplaceLock::Release() {
  if (Fd < 0) return;
  const int why = errno;
  ::flock(Fd, LOCK_UN);
  ::close(Fd);
  Fd = -1;
  errno = why;
}

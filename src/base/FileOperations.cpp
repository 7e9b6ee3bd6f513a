#include "base/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace {

// The stream over `fd`, which it then owns; null (and `fd` closed) when no
// stream can be made.
FileHandle StreamOver(int fd, const char* mode) {
  std::FILE* stream = ::fdopen(fd, mode);
  if (!stream) ::close(fd);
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
  const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  static_cast<void>(::fsync(fd));
  ::close(fd);
}

// Opens without blocking (which a pipe without a writer, or a device, would
// do) and keeps the descriptor only for a regular file, then makes it
// blocking again for plain reads and writes.
int OpenRegular(const char* path, int access) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(path, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

FileHandle OpenRegularForReading(const char* path) {
  const int fd = OpenRegular(path, O_RDONLY);
  return fd < 0 ? nullptr : StreamOver(fd, "rb");
}

FileHandle OpenRegularForUpdate(const char* path) {
  // A directory cannot be opened for writing at all (EISDIR); for a pipe or
  // a device the open itself must not block, which OpenRegular sees to.
  const int fd = OpenRegular(path, O_RDWR);
  return fd < 0 ? nullptr : StreamOver(fd, "r+b");
}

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
  char* resolved = ::realpath(path, nullptr);
  if (!resolved) return path;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

FileHandle WriteReplacement(const std::string& target, unsigned permissions,
                            const std::function<bool(std::FILE*)>& write,
                            std::string temporaryPattern) {
  std::string temporary =
      temporaryPattern.empty() ? target + ".XXXXXX" : std::move(temporaryPattern);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  FileHandle out = StreamOver(fd, "w+b");
  if (!out) {
    ::unlink(temporary.c_str());
    return nullptr;
  }
  const bool written = ::fchmod(fd, permissions) == 0 && write(out.get()) &&
                       std::fflush(out.get()) == 0 && ::fsync(fd) == 0;
  if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
    out.reset();
    ::unlink(temporary.c_str());
    return nullptr;
  }
  SyncDirectoryOf(target);
  return out;
}

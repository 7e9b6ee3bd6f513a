#pragma once
// A fuzz input as a file that lives only in memory (memfd), for loaders that
// take a path: /proc/self/fd/N names it. Nothing is left on disk, whatever
// way the run ends; the one descriptor is reused from input to input.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

class CMemoryFile {
 public:
  explicit CMemoryFile(const char* name) : Fd(::memfd_create(name, MFD_CLOEXEC)) {
    if (Fd < 0) std::abort();
    Path = "/proc/self/fd/" + std::to_string(Fd);
  }
  ~CMemoryFile() { ::close(Fd); }
  CMemoryFile(const CMemoryFile&) = delete;
  CMemoryFile& operator=(const CMemoryFile&) = delete;

  // Replaces the contents with the input; the path then reads exactly it.
  const char* Hold(const std::uint8_t* data, std::size_t size) {
    if (::ftruncate(Fd, 0) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
      const ssize_t wrote = ::pwrite(Fd, data + done, size - done, static_cast<off_t>(done));
      if (wrote <= 0) std::abort();
      done += static_cast<std::size_t>(wrote);
    }
    return Path.c_str();
  }

 private:
  int Fd;
  std::string Path;
};

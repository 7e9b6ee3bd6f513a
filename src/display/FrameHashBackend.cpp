#include "display/FrameHashBackend.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/FileOperations.h"
#include "display/FrameHash.h"

namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool CheckFrameHashTarget(const std::string& path, std::string& error) {
  struct stat st {};
  if (!path.empty() && path.back() == '/') {
    error = "--frame-hashes needs a file name, not the directory '" + path + "'";
    return false;
  }
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = "--frame-hashes needs a file name; '" + path + "' is a directory";
    return false;
  }
  // The list replaces a file whole when it is written: a device, a pipe or
  // a socket of that name would be replaced rather than written to.
  if (const char* kind = NonRegularFileKind(path.c_str()); *kind != '\0') {
    error = "--frame-hashes needs a file name; '" + path + "' is " + kind;
    return false;
  }
  const std::string dir = DirectoryOf(path);
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "the directory '" + dir + "' for the frame hashes does not exist";
    return false;
  }
  if (access(dir.c_str(), W_OK) != 0) {
    error = "cannot write the frame hashes in '" + dir + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

namespace {

// Where the list goes and with what permissions: an existing file (through
// a link to it) keeps its permissions and the link; a new one gets those a
// new file gets. False, with errno, when something other than a regular
// file has come to be there.
bool ReplacementFor(const std::string& path, std::string& target, unsigned& permissions) {
  target = path;
  permissions = AsNewFile;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return true;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  permissions = static_cast<unsigned>(st.st_mode & 07777);
  char real[PATH_MAX];
  if (realpath(path.c_str(), real) != nullptr) target = real;
  return true;
}

}  // namespace

CFrameHashBackend::CFrameHashBackend(std::unique_ptr<CDisplayBackend> inner, std::string path)
    : Inner(std::move(inner)), Path(std::move(path)) {}

Pixel16* CFrameHashBackend::OpenScreen() {
  Screen = Inner->OpenScreen();
  PresentedSinceHash = true;
  return Screen;
}

void CFrameHashBackend::Present() {
  PresentedSinceHash = true;
  Inner->Present();
}

// The screen holds the last presented frame (black before the first); a
// refresh without a new present showed the same frame as the one before.
void CFrameHashBackend::HashRefresh() {
  if (Screen == nullptr) return;
  if (PresentedSinceHash) {
    LastHash = FrameHash(Screen);
    PresentedSinceHash = false;
  }
  HashLines += LastHash;
  HashLines += '\n';
}

void CFrameHashBackend::WaitForRefresh() {
  HashRefresh();
  Inner->WaitForRefresh();
}

void CFrameHashBackend::CloseScreen() {
  HashRefresh();
  Screen = nullptr;
  Inner->CloseScreen();
  errno = 0;
  std::string target;
  unsigned permissions = 0;
  FileHandle written;
  if (ReplacementFor(Path, target, permissions))
    written = WriteReplacement(target, permissions, [this](std::FILE* file) {
      return std::fwrite(HashLines.data(), 1, HashLines.size(), file) == HashLines.size();
    });
  if (!written) {
    std::fprintf(stderr, "zolvi: cannot write the frame hashes to %s: %s\n", Path.c_str(),
                 errno != 0 ? std::strerror(errno) : "write failed");
    Failed = true;
  }
}

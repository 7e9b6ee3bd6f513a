#include "display/FrameHashBackend.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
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
  const std::string dir = DirectoryOf(path);
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "the directory '" + dir + "' for the frame hashes does not exist";
    return false;
  }
  return true;
}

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
  const FileHandle written = WriteReplacement(Path, 0666, [this](std::FILE* file) {
    return std::fwrite(HashLines.data(), 1, HashLines.size(), file) == HashLines.size();
  });
  if (!written) {
    std::fprintf(stderr, "zolvi: cannot write the frame hashes to %s: %s\n", Path.c_str(),
                 errno != 0 ? std::strerror(errno) : "write failed");
    Failed = true;
  }
}

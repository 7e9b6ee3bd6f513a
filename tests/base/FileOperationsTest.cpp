// Opening only regular files, creating without truncating, and replacing a
// file whole or not at all.
#include "base/FileOperations.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

std::string Rest(std::FILE* file) {
  std::string text;
  char buffer[256];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return text;
}

std::size_t EntriesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(FileOperations, OnlyRegularFilesOpenForReading) {
  const CTempDir dir;
  ASSERT_TRUE(WriteFile(dir / "plain", "bytes\r\n\x1a"));
  fs::create_symlink(dir / "plain", dir / "link");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);  // no writer: a plain open would block

  for (const char* name : {"plain", "link"}) {
    const FileHandle file = OpenRegularForReading((dir / name).c_str());
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(Rest(file.get()), "bytes\r\n\x1a") << name;
    EXPECT_EQ(FileLength(file.get()), 8) << name;
  }
  for (const char* name : {"folder", "pipe", "missing"})
    EXPECT_FALSE(OpenRegularForReading((dir / name).c_str())) << name;
  EXPECT_FALSE(OpenRegularForReading(nullptr));
}

// For update as for reading: only a regular file, never a wait on a pipe
// or a device, and an errno that tells the cases apart.
TEST(FileOperations, OnlyRegularFilesOpenForUpdate) {
  const CTempDir dir;
  ASSERT_TRUE(WriteFile(dir / "plain", "bytes"));
  fs::create_symlink(dir / "plain", dir / "link");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "device");

  for (const char* name : {"plain", "link"}) {
    const FileHandle file = OpenRegularForUpdate((dir / name).c_str());
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(Rest(file.get()).substr(0, 5), "bytes") << name;
    EXPECT_GE(std::fputs("!", file.get()), 0) << name;
  }
  EXPECT_EQ(ReadFile(dir / "plain"), "bytes!!");
  EXPECT_STREQ(NonRegularFileKind((dir / "link").c_str()), "");
  const struct {
    const char* Name;
    int Errno;
    const char* Kind;
  } refused[] = {{"folder", EISDIR, "a directory"},
                 {"pipe", EINVAL, "a named pipe"},
                 {"device", EINVAL, "a device"},
                 {"missing", ENOENT, ""}};
  for (const auto& r : refused) {
    errno = 0;
    EXPECT_FALSE(OpenRegularForUpdate((dir / r.Name).c_str())) << r.Name;
    EXPECT_EQ(errno, r.Errno) << r.Name;
    errno = 0;
    EXPECT_FALSE(OpenRegularForReading((dir / r.Name).c_str())) << r.Name;
    EXPECT_EQ(errno, r.Errno) << r.Name;
    EXPECT_STREQ(NonRegularFileKind((dir / r.Name).c_str()), r.Kind) << r.Name;
  }
}

TEST(FileOperations, CreateExclusiveNeverTouchesAnExistingFile) {
  const CTempDir dir;
  const std::string path = dir / "new";
  {
    const FileHandle made = CreateExclusive(path.c_str(), 0640);
    ASSERT_TRUE(made);
    EXPECT_EQ(std::fputs("first", made.get()), 1);
    EXPECT_EQ(FilePermissions(made.get()) & 0700, 0600);
  }
  EXPECT_FALSE(CreateExclusive(path.c_str()));
  EXPECT_EQ(ReadFile(path), "first");
  EXPECT_FALSE(CreateExclusive((dir / "no-such-folder/new").c_str()));
}

TEST(FileOperations, AReplacementIsWrittenWholeAndKeptOpen) {
  const CTempDir dir;
  const std::string target = dir / "target";
  ASSERT_TRUE(WriteFile(target, "old bytes"));
  const FileHandle replaced = WriteReplacement(
      target, 0640, [](std::FILE* out) { return std::fputs("new bytes", out) >= 0; });
  ASSERT_TRUE(replaced);
  EXPECT_EQ(ReadFile(target), "new bytes");
  EXPECT_EQ(FilePermissions(replaced.get()), 0640);
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);  // no temporary file left
  // Open for update on the new file, where the writer left it.
  ASSERT_EQ(std::fseek(replaced.get(), 0, SEEK_SET), 0);
  EXPECT_EQ(Rest(replaced.get()), "new bytes");
}

TEST(FileOperations, AFailedReplacementLeavesTheTargetAsItWas) {
  const CTempDir dir;
  const std::string target = dir / "target";
  ASSERT_TRUE(WriteFile(target, "old bytes"));
  const FileHandle failed = WriteReplacement(target, 0644, [](std::FILE* out) {
    std::fputs("half", out);
    return false;  // a read or write went wrong half way
  });
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadFile(target), "old bytes");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);

  // No temporary file can be made where the target is.
  EXPECT_FALSE(
      WriteReplacement(dir / "no-such-folder/target", 0644, [](std::FILE*) { return true; }));
}

TEST(FileOperations, ALinkIsReplacedUnlessItsTargetIsNamed) {
  const CTempDir dir;
  ASSERT_TRUE(WriteFile(dir / "real", "real"));
  fs::create_symlink(dir / "real", dir / "link");
  const auto write = [](std::FILE* out) { return std::fputs("new", out) >= 0; };

  // Through the resolved path the file the link names is replaced.
  ASSERT_TRUE(WriteReplacement(ResolvedPath((dir / "link").c_str()), 0644, write));
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadFile(dir / "real"), "new");

  // Named directly, the link itself gives way and its file keeps its bytes.
  ASSERT_TRUE(WriteFile(dir / "real", "real"));
  ASSERT_TRUE(WriteReplacement(dir / "link", 0644, write, dir / ".other-XXXXXX"));
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadFile(dir / "link"), "new");
  EXPECT_EQ(ReadFile(dir / "real"), "real");
  EXPECT_EQ(ResolvedPath((dir / "missing").c_str()), dir / "missing");
}

}  // namespace

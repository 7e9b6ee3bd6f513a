// Opening only regular files, creating without truncating, replacing or
// creating a file whole or not at all, the clean-up of a killed writer's
// temporary files, and the lock of an edit.
#include "base/FileOperations.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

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
  for (const char* name : {"folder", "pipe", "missing"}) {
    EXPECT_FALSE(OpenRegularForReading((dir / name).c_str())) << name;
    EXPECT_FALSE(OpenRegularForUpdate((dir / name).c_str())) << name;
  }
  EXPECT_FALSE(OpenRegularForReading(nullptr));
  const FileHandle update = OpenRegularForUpdate((dir / "link").c_str());
  ASSERT_TRUE(update);
  EXPECT_EQ(std::fputs("B", update.get()), 1);
  EXPECT_EQ(std::fflush(update.get()), 0);
  EXPECT_EQ(ReadFile(dir / "plain"), "Bytes\r\n\x1a");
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
  ASSERT_TRUE(WriteReplacement(dir / "link", 0644, write, dir / ".other-"));
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadFile(dir / "link"), "new");
  EXPECT_EQ(ReadFile(dir / "real"), "real");
  EXPECT_EQ(ResolvedPath((dir / "missing").c_str()), dir / "missing");
}

// Both roads to a new file: unnamed until whole (O_TMPFILE), and under a
// temporary name from the start (filesystems without unnamed files).
class NewFileRoads : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { UseUnnamedTemporaries(GetParam()); }
  void TearDown() override { UseUnnamedTemporaries(1); }
};

TEST_P(NewFileRoads, AFailureLeavesNothingAndSaysWhy) {
  const CTempDir dir;
  const std::string target = dir / "target";
  const auto fullDisk = [](std::FILE* out) {
    std::fputs("half", out);
    errno = ENOSPC;  // as a write that found the disk full
    return false;
  };
  const auto write = [](std::FILE* out) { return std::fputs("new bytes", out) >= 0; };

  // Creating: whole, or nothing at all.
  errno = 0;
  EXPECT_FALSE(CreateWhole(target, 0666, fullDisk));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(EntriesIn(dir.Path()), 0u);
  const FileHandle made = CreateWhole(target, 0666, write);
  ASSERT_TRUE(made);
  EXPECT_EQ(ReadFile(target), "new bytes");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
  // It never takes the place of what is there.
  errno = 0;
  EXPECT_FALSE(CreateWhole(target, 0666, [](std::FILE* out) { return std::fputs("x", out) >= 0; }));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadFile(target), "new bytes");

  // Replacing: the old bytes stay until the new ones are whole.
  errno = 0;
  EXPECT_FALSE(WriteReplacement(target, 0644, fullDisk));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(ReadFile(target), "new bytes");
  const FileHandle replaced =
      WriteReplacement(target, 0640, [](std::FILE* out) { return std::fputs("newer", out) >= 0; });
  ASSERT_TRUE(replaced);
  EXPECT_EQ(ReadFile(target), "newer");
  EXPECT_EQ(FilePermissions(replaced.get()), 0640);
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);

  // A writer that fails without a reason of the system's still gives one.
  errno = 0;
  EXPECT_FALSE(WriteReplacement(target, 0644, [](std::FILE*) { return false; }));
  EXPECT_NE(errno, 0);
  EXPECT_FALSE(CreateWhole(dir / "no-such-folder/new", 0666, write));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, NewFileRoads, ::testing::Values(1, 0));

// The pid of a process that has ended (and been reaped).
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(FileOperations, OnlyTheTemporariesOfEndedWritersAreRemoved) {
  const CTempDir dir;
  const std::string prefix = TemporaryPrefixFor(dir / "a.pm");
  EXPECT_EQ(prefix, dir / "a.pm.tmp-");
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getpid());
  const std::vector<std::string> gone = {"a.pm.tmp-" + dead + "-Ab3xYz",
                                         "a.pm.tmp-" + dead + "-000000"};
  const std::vector<std::string> kept = {
      "a.pm",                           // the archive itself
      "a.pm.tmp-" + alive + "-Ab3xYz",  // a writer still at work: ours
      "a.pm.tmp-1-Ab3xYz",              // init runs (another user's: EPERM)
      "a.pm.tmp-" + dead + "-Ab3xY",    // not the form of our names
      "a.pm.tmp-" + dead + "-Ab3xYz7",
      "a.pm.tmp-" + dead + "-Ab3x.z",
      "a.pm.tmp--Ab3xYz",
      "b.pm.tmp-" + dead + "-Ab3xYz",  // another prefix
      "a.pm.tmp-" + dead + "-dir123",  // not a regular file
  };
  for (const std::string& name : gone) ASSERT_TRUE(WriteFile(dir / name, "left"));
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) ASSERT_TRUE(WriteFile(dir / kept[i], "kept"));
  fs::create_directory(dir / kept.back());

  errno = EPIPE;
  EXPECT_EQ(RemoveDeadTemporaries(prefix), 2);
  EXPECT_EQ(errno, EPIPE);  // left as it was for the caller's report
  for (const std::string& name : gone) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_EQ(RemoveDeadTemporaries(dir / "no-such-folder/a.pm.tmp-"), 0);
}

TEST(FileOperations, TheLockIsHeldByOneAtATimeAndFollowsAReplacement) {
  const CTempDir dir;
  const std::string path = dir / "a.pm";
  ASSERT_TRUE(WriteFile(path, "first"));
  const FileHandle mine = OpenRegularForUpdate(path.c_str());
  const FileHandle theirs = OpenRegularForUpdate(path.c_str());
  ASSERT_TRUE(mine && theirs);

  CReplaceLock held;
  FileHandle newer;
  ASSERT_EQ(held.Acquire(path.c_str(), theirs.get(), newer, 0), 1);
  EXPECT_FALSE(newer);
  {
    CReplaceLock waiting;
    int noticed = 0;
    errno = 0;
    EXPECT_EQ(waiting.Acquire(path.c_str(), mine.get(), newer, 0, [&] { ++noticed; }), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(noticed, 0);  // it did not wait
    EXPECT_FALSE(waiting.IsHeld());
  }

  // The holder replaces the file and lets go: the lock that `mine` gets is
  // of a file that is gone, so the newer one is opened and locked.
  ASSERT_TRUE(
      WriteReplacement(path, 0644, [](std::FILE* out) { return std::fputs("second", out) >= 0; }));
  held.Release();
  CReplaceLock next;
  ASSERT_EQ(next.Acquire(path.c_str(), mine.get(), newer, 0), 1);
  ASSERT_TRUE(newer);
  char text[16] = {};
  ASSERT_EQ(std::fread(text, 1, sizeof text - 1, newer.get()), 6u);
  EXPECT_STREQ(text, "second");
  // The lock is on the newer file, and stays while `next` lives, whatever
  // becomes of the streams.
  const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  newer.reset();
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
  next.Release();
  EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0);
  ::close(probe);

  // Nothing has the name any more.
  fs::remove(path);
  errno = 0;
  EXPECT_EQ(next.Acquire(path.c_str(), mine.get(), newer, 1), 0);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace

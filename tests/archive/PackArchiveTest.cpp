/*
 * Drives CPackArchive and CPackEntryList against real files in a temporary directory and compares
 * the archive byte for byte with the expected layout. That layout is a 64-byte header, then
 * records of 64 fixed bytes, a name and an extra string, each ended by a zero byte, and the data.
 * Most tests build an archive through Open and AddFile, alter or reopen it, and then check both
 * the directory in memory and the bytes on disk. Tests that need resource limits, another user or
 * a sudden death run in a child process, and the editing tests set several CPackArchive objects on
 * one path.
 */
#include "archive/PackArchive.h"

#include "ArchiveBytes.h"
#include "base/FileOperations.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <random>
#include <set>
#include <thread>

namespace {

// Extract and GetEntrySize both look the name up, so with duplicate names the data and the length
// come from the same first match. The length must come from GetEntrySize because the buffer does
// not carry its own.
Bytes Extracted(CPackArchive& pack, const char* name) {
  ByteBuffer data = pack.Extract(name);
  if (!data) return {0xDE, 0xAD};  // never a real entry in these tests
  const std::int32_t size = pack.GetEntrySize(name);
  return Bytes(data.get(), data.get() + size);
}

// gtest builds a new fixture for each test, so each one starts with its own directory and no
// archive at PackPath().
class PackArchiveTest : public ::testing::Test {
 protected:
  // The name may hold a subdirectory, which must exist already. The returned path is what AddFile
  // takes as its source.
  std::string Make(const std::string& name, const Bytes& data) {
    const std::string path = Dir / name;
    WriteBytes(path, data);
    return path;
  }
  // Only a path: the file does not exist until a test opens or writes it.
  std::string PackPath() const { return Dir / "test.pm"; }
  CTempDir Dir;
};

// A closed archive still answers: no directory, size -1, null data, and Close returns 1 with
// nothing open. The test relies on no other test here opening ThePack.
TEST_F(PackArchiveTest, TheGlobalPackStartsClosed) {
  EXPECT_FALSE(ThePack.IsOpen());
  EXPECT_EQ(ThePack.GetEntries(), nullptr);
  EXPECT_EQ(ThePack.GetEntrySize("boy.RAW"), -1);
  EXPECT_EQ(ThePack.Extract("boy.RAW"), nullptr);
  EXPECT_EQ(ThePack.Close(), 1);
}

// The empty archive is a bare header: 8 bytes of magic, the version at 8, two dates at 12 and 16,
// the entry count at 20 and zeros from 24 to 63.
TEST_F(PackArchiveTest, OpeningAMissingFileCreatesAnEmptyArchive) {
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  EXPECT_TRUE(pack.WasCreated());
  EXPECT_EQ(pack.FindEntry("x"), -1);
  EXPECT_EQ(pack.GetEntrySize("x"), -1);
  EXPECT_EQ(pack.Extract("x"), nullptr);
  pack.Close();

  const Bytes file = ReadBytesOf(PackPath());
  ASSERT_EQ(file.size(), 64u);
  EXPECT_EQ(std::memcmp(file.data(), "[PAKMAN]", 8), 0);
  EXPECT_EQ(Le32(file, 8), 0x00010000);
  EXPECT_EQ(Le32(file, 12), Le32(file, 16));  // Date == Date2
  // The shift binds tighter than the or, so this reads a little-endian 16-bit number: bytes 0xE8
  // 0x07 give 2024.
  EXPECT_GE(file[12] | file[13] << 8, 2000);
  EXPECT_LE(file[14], 11);
  EXPECT_EQ(Le32(file, 20), 0);
  EXPECT_EQ(Bytes(file.begin() + 24, file.end()), Bytes(40, 0));

  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);  // and it reopens as a valid, empty archive
  EXPECT_FALSE(pack.WasCreated());
  EXPECT_EQ(pack.GetEntries()->GetCount(), 0u);
}

// 138 = 64 header + 64 fixed record + 6 for "abcde" and its zero + 1 for the empty extra string +
// 3 data bytes. Entrysize counts the whole record, 64 + 6 + 1 + 3 = 74.
TEST_F(PackArchiveTest, OneStoredFiveCharacterEntryMakesA138ByteArchive) {
  std::filesystem::create_directory(Dir.Path() / "sub");
  // The source lies in a subdirectory so that the name check below also shows that only the last
  // path component is stored.
  const std::string source = Make("sub/abcde", {'x', 'y', 'z'});
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(source.c_str(), "", 0), 1);
  pack.Close();

  const Bytes file = ReadBytesOf(PackPath());
  ASSERT_EQ(file.size(), 138u);
  EXPECT_EQ(Le32(file, 20), 1);   // EntryCount
  EXPECT_EQ(Le32(file, 64), 74);  // Entrysize
  EXPECT_EQ(Le32(file, 68), 3);   // Size
  EXPECT_EQ(Le32(file, 72), 3);   // StoredSize
  // The last argument of AddFile picks the storage: 0 gives Flags 2, stored data, and 1 gives
  // Flags 1, compressed data.
  EXPECT_EQ(Le32(file, 76), 2);   // Flags
  EXPECT_EQ(Le32(file, 80), 0);   // Date
  // The string is read up to its zero byte at 133, so a missing terminator would show as a longer
  // name.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[128])), "abcde");
  EXPECT_EQ(file[134], 0);  // empty Extra
  EXPECT_EQ(Bytes(file.begin() + 135, file.end()), (Bytes{'x', 'y', 'z'}));

  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  const PackEntry* entry = pack.GetEntries()->At(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Name, "abcde");
  // Offset points at the start of the record, not at its data. The first record starts right
  // behind the header.
  EXPECT_EQ(entry->Offset, 64);
  EXPECT_EQ(Extracted(pack, "abcde"), (Bytes{'x', 'y', 'z'}));
}

TEST_F(PackArchiveTest, NamesAreExactFirstMatchWinsAndBackslashesSeparate) {
  std::filesystem::create_directory(Dir.Path() / "other");
  const std::string first = Make("Boy.RAW", {1, 2, 3});
  const std::string second = Make("other/Boy.RAW", {4, 5, 6, 7});
  // On a POSIX file system a backslash is an ordinary character, so this makes one file with a
  // long name. AddFile still cuts at the last backslash and stores "zolvi.raw".
  const std::string windows = Make("pics\\data\\zolvi.raw", {9});
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(first.c_str(), "one", 0), 1);
  ASSERT_EQ(pack.AddFile(second.c_str(), "two", 1), 1);
  ASSERT_EQ(pack.AddFile(windows.c_str(), "", 0), 1);

  EXPECT_EQ(pack.FindEntry("Boy.RAW"), 0);
  EXPECT_EQ(pack.GetEntrySize("Boy.RAW"), 3);
  EXPECT_EQ(Extracted(pack, "Boy.RAW"), (Bytes{1, 2, 3}));
  // Lookup neither folds case nor trims, so a different case or a trailing space finds nothing.
  EXPECT_EQ(pack.FindEntry("boy.raw"), -1);
  EXPECT_EQ(pack.FindEntry("Boy.RAW "), -1);
  EXPECT_EQ(pack.FindEntry("zolvi.raw"), 2);
  EXPECT_EQ(pack.GetEntries()->At(1)->Extra, "two");
  EXPECT_EQ(pack.GetEntries()->At(1)->Flags, 1);

  // Once the first duplicate is gone the second becomes the first match, so the same name now
  // yields the other data.
  ASSERT_EQ(pack.RemoveEntry("Boy.RAW"), 1);  // the first of the two
  EXPECT_EQ(Extracted(pack, "Boy.RAW"), (Bytes{4, 5, 6, 7}));
  EXPECT_EQ(pack.RemoveEntry("missing"), 0);
}

TEST_F(PackArchiveTest, StoredAndCompressedEntriesOfEverySizeExtract) {
  Bytes picture;
  // The pattern repeats every 960 bytes, so 192000 bytes of it compress well. That makes the
  // StoredSize check below, under half the size, a sign that compression took place.
  for (int i = 0; i < 64000 * 3; ++i)
    picture.push_back(static_cast<std::uint8_t>((i / 3) % 320 + i % 3));
  const std::string big = Make("pic.RAW", picture);
  const std::string empty = Make("empty", {});
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(big.c_str(), "", 1), 1);
  ASSERT_EQ(pack.AddFile(empty.c_str(), "", 1), 1);
  ASSERT_EQ(pack.AddFile(empty.c_str(), "", 0), 1);
  ASSERT_EQ(pack.AddFile(big.c_str(), "", 0), 1);
  pack.Close();
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  EXPECT_LT(pack.GetEntries()->At(0)->StoredSize, 192000 / 2);
  ByteBuffer bytes = pack.Extract("pic.RAW");
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(Bytes(bytes.get(), bytes.get() + picture.size()), picture);
  // Empty entries extract to an empty buffer, stored or compressed.
  EXPECT_NE(pack.Extract("empty"), nullptr);
  EXPECT_EQ(pack.GetEntrySize("empty"), 0);
  // A source that cannot be read as a regular file makes AddFile return 0.
  EXPECT_EQ(pack.AddFile((Dir / "no-such-file").c_str(), "", 0), 0);
  EXPECT_EQ(pack.AddFile(Dir.Path().c_str(), "", 0), 0);  // a directory is no file
}

// Flags 3 reads as stored data (that bit is tested first), flags 0 as nothing.
TEST_F(PackArchiveTest, FlagsDecideHowDataIsRead) {
  const std::string source = Make("abcde", {'x', 'y', 'z'});
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(source.c_str(), "", 0), 1);
  pack.Close();
  Bytes file = ReadBytesOf(PackPath());
  // 3 sets both storage bits, while 0 and 4 set neither of them. Flags lie at 76, the 64-byte
  // header plus 12 bytes into the first record.
  for (std::uint32_t flags : {3u, 0u, 4u}) {
    PutLe32(file, 76, flags);
    WriteBytes(PackPath(), file);
    // Open accepts all three values. Flags matter only when the data is read, so the refusal has
    // to come from Extract.
    ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
    if (flags == 3) {
      EXPECT_EQ(Extracted(pack, "abcde"), (Bytes{'x', 'y', 'z'}));
    } else {
      EXPECT_EQ(pack.Extract("abcde"), nullptr) << flags;
    }
    pack.Close();
  }
}

TEST_F(PackArchiveTest, RemovingClosesTheGapAndAddThenRemoveRestoresTheBytes) {
  const std::string a = Make("a.raw", Bytes(100, 'a'));
  const std::string b = Make("b.raw", Bytes(200, 'b'));
  const std::string c = Make("c.raw", Bytes(300, 'c'));
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(a.c_str(), "", 0), 1);
  ASSERT_EQ(pack.AddFile(b.c_str(), "xx", 0), 1);
  // 508 bytes: 64 header, 171 for the first record (64 + 6 + 1 + 100) and 273 for the second (64 +
  // 6 + 3 + 200).
  const Bytes before = ReadBytesOf(PackPath());
  ASSERT_EQ(pack.AddFile(c.c_str(), "", 1), 1);
  // Removing the last record must cut the file and put the entry count back. If either were
  // missed, the comparison with the earlier bytes would fail.
  ASSERT_EQ(pack.RemoveEntryAt(2), 1);
  EXPECT_EQ(ReadBytesOf(PackPath()), before);

  // Removing the first entry shifts the second down by its Entrysize.
  const std::int32_t firstSize = 64 + 6 + 1 + 100;
  // The removal lines are part of the checked behaviour. Filesize is the size before the removal,
  // here 508, and Offset 0x40 is the record's start at 64.
  testing::internal::CaptureStdout();
  ASSERT_EQ(pack.RemoveEntryAt(0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Offset: 0x00000040\nFilesize: " + std::to_string(before.size()) +
                "\nfh.Entrysize: " + std::to_string(firstSize) + "\n");
  const Bytes after = ReadBytesOf(PackPath());
  EXPECT_EQ(after.size(), before.size() - static_cast<std::size_t>(firstSize));
  // What began at 64 + 171 = 235 must now begin at 64, unchanged. The file shrinks from 508 to 337
  // bytes.
  EXPECT_EQ(Bytes(after.begin() + 64, after.end()),
            Bytes(before.begin() + 64 + firstSize, before.end()));
  EXPECT_EQ(Le32(after, 20), 1);
  EXPECT_EQ(Le32(after, 12), Le32(before, 12));  // dates keep their creation values
  // Offsets in memory must move with the bytes, or the next Extract would read from the old place.
  // The reopen at the end checks the same from disk.
  EXPECT_EQ(pack.GetEntries()->At(0)->Offset, 64);
  EXPECT_EQ(Extracted(pack, "b.raw"), Bytes(200, 'b'));
  // One entry is left, so index 1 is just past the end. Bad indexes return 0 and change nothing.
  EXPECT_EQ(pack.RemoveEntryAt(1), 0);
  EXPECT_EQ(pack.RemoveEntryAt(-1), 0);
  pack.Close();
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  EXPECT_EQ(Extracted(pack, "b.raw"), Bytes(200, 'b'));
}

// An edit replaces the file as a whole. Renaming the new copy over the link itself would turn the
// link into a plain file and leave its target without the entry, so both are checked.
TEST_F(PackArchiveTest, EditingThroughALinkKeepsTheLink) {
  const std::string source = Make("abcde", {'x', 'y', 'z'});
  const std::string link = Dir / "link.pm";
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  pack.Close();
  std::filesystem::create_symlink(PackPath(), link);
  ASSERT_EQ(pack.Open(link.c_str()), 1);
  ASSERT_EQ(pack.AddFile(source.c_str(), "", 0), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytesOf(PackPath()).size(), 138u);
}

// Capacity moves in steps of 8 and stays at 8 even for an empty list. A slot block is added when
// an entry no longer fits, and given back once 8 slots are free.
TEST(PackEntryList, GrowsAndShrinksEightSlotsAtATime) {
  CPackEntryList list;
  EXPECT_EQ(list.GetCapacity(), 8u);
  std::vector<std::uint32_t> capacities;
  for (int i = 0; i < 17; ++i) {
    PackEntry e;
    e.Name = "e" + std::to_string(i);
    EXPECT_EQ(list.Append(e), 1);
    // capacities[i] is the capacity after i + 1 appends, so index 8 is the ninth entry, the first
    // that needs 16 slots, and index 16 the seventeenth, which needs 24.
    capacities.push_back(list.GetCapacity());
  }
  EXPECT_EQ(capacities[7], 8u);
  EXPECT_EQ(capacities[8], 16u);
  EXPECT_EQ(capacities[16], 24u);
  EXPECT_EQ(list.RemoveAt(17), 0);
  EXPECT_EQ(list.RemoveAt(-1), 0);
  EXPECT_EQ(list.RemoveAt(0), 1);  // 16 left in 24: 8 free, give them back
  EXPECT_EQ(list.GetCapacity(), 16u);
  // Removal keeps the order and closes the gap: e1 to e16 move to 0 to 15, and index 16 becomes
  // null.
  EXPECT_EQ(list.At(0)->Name, "e1");
  EXPECT_EQ(list.At(15)->Name, "e16");
  EXPECT_EQ(list.At(16), nullptr);
  while (list.GetCount() > 1) list.RemoveAt(0);
  EXPECT_EQ(list.GetCapacity(), 8u);
  list.RemoveAt(0);
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetCapacity(), 8u);
}

// A small valid archive of two entries, one stored and one compressed.
Bytes TwoEntryArchive(CTempDir& dir) {
  // The names and sizes fix the offsets other tests patch: record "one" takes 64 + 4 + 2 + 50 =
  // 120 bytes, so record "two" starts at 184. Changing them moves those offsets.
  const std::string a = dir / "one";
  const std::string b = dir / "two";
  WriteBytes(a, Bytes(50, 7));
  WriteBytes(b, Bytes(500, 9));
  const std::string path = dir / "valid.pm";
  CPackArchive pack;
  pack.Open(path.c_str());
  pack.AddFile(a.c_str(), "e", 0);
  pack.AddFile(b.c_str(), "", 1);
  pack.Close();
  return ReadBytesOf(path);
}

// Each case breaks one rule that Open checks while it walks the directory. Open must return 0 and
// leave the object closed, so that no caller works on a half-read directory.
TEST_F(PackArchiveTest, DamagedDirectoriesAreRefused) {
  const Bytes valid = TwoEntryArchive(Dir);
  ASSERT_EQ(valid.size(), 64u + 64 + 4 + 2 + 50 + 64 + 4 + 1 +
                              static_cast<std::size_t>(Le32(valid, 64 + 120 + 8)));
  // Each call patches a fresh copy, so one damage never carries over into the next case.
  auto with = [&](std::size_t at, std::uint32_t value) {
    Bytes b = valid;
    PutLe32(b, at, value);
    return b;
  };
  const std::size_t second = 64 + 120;  // the second record
  Bytes noTerminators = valid;
  // Bytes 128 to 133 hold "one", its zero, "e" and its zero. Overwriting all six leaves no
  // terminator in the string area.
  for (std::size_t i = 128; i < 128 + 6; ++i) noTerminators[i] = 'n';
  // The numbers sit close to the limits. StoredSize 60 in a record of 120 would need 64 + 60 = 124
  // bytes before any name, and an entry count of 3 asks for a record where the file ends.
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty file", {}},
      {"short header", Bytes(valid.begin(), valid.begin() + 40)},
      {"wrong magic",
       [&] {
         Bytes b = valid;
         b[1] = 'p';
         return b;
       }()},
      {"wrong version", with(8, 0x00020000)},
      {"directory ends early", with(20, 3)},
      {"huge entry count", with(20, 0xFFFFFFFF)},
      {"negative Entrysize", with(64, 0xFFFFFF00)},
      {"Entrysize past the end", with(second, 0x7FFFFFF0)},
      {"negative StoredSize", with(64 + 8, 0x80000000)},
      {"StoredSize leaves no room for the names", with(64 + 8, 60)},
      {"negative Size", with(64 + 4, 0xFFFFFFFF)},
      {"string area without terminators", noTerminators},
  };
  for (const auto& c : cases) {
    WriteBytes(PackPath(), c.file);
    CPackArchive pack;
    EXPECT_EQ(pack.Open(PackPath().c_str()), 0) << c.what;
    EXPECT_FALSE(pack.IsOpen()) << c.what;
  }
  // Cuts the valid file at every shorter length, from 0 up. A cut at 64 leaves a whole header, but
  // its count still says 2, so that is refused as well.
  for (std::size_t n = 0; n < valid.size(); ++n) {
    WriteBytes(PackPath(), Bytes(valid.begin(), valid.begin() + static_cast<long>(n)));
    CPackArchive pack;
    EXPECT_EQ(pack.Open(PackPath().c_str()), 0) << "cut at " << n;
  }
}

// Here the directory is sound and only the data disagrees with it. Open must succeed and Extract
// alone must return null, so one bad entry does not cost the others.
TEST_F(PackArchiveTest, DamagedDataExtractsToNull) {
  const Bytes valid = TwoEntryArchive(Dir);
  const std::size_t second = 64 + 120;  // the second record
  auto with = [&](std::size_t at, std::uint32_t value) {
    Bytes b = valid;
    PutLe32(b, at, value);
    return b;
  };
  // Size 51 is one more than the 50 stored bytes, and 499 one less than the 500 the stream expands
  // to, so a difference of one is caught in either direction.
  const struct {
    const char* what;
    Bytes file;
    const char* entry;
  } cases[] = {
      {"stored Size beyond StoredSize", with(64 + 4, 51), "one"},
      {"expanded length differs from Size", with(second + 4, 499), "two"},
      {"stream damaged",
       [&] {
         Bytes b = valid;
         // 64 + 4 + 1 skips the fixed part, "two" with its zero and the empty extra string. The
         // damage is 8 bytes into the stream, while the next case overwrites its first byte.
         b[second + 64 + 4 + 1 + 8] ^= 0xFF;
         return b;
       }(),
       "two"},
      {"stream not NEON",
       [&] {
         Bytes b = valid;
         b[second + 64 + 4 + 1] = 'X';
         return b;
       }(),
       "two"},
  };
  for (const auto& c : cases) {
    WriteBytes(PackPath(), c.file);
    CPackArchive pack;
    ASSERT_EQ(pack.Open(PackPath().c_str()), 1) << c.what;
    EXPECT_EQ(pack.Extract(c.entry), nullptr) << c.what;
  }
}

// Counts whatever lies directly in the directory, links and subdirectories too. It does not
// descend, and the iterator leaves out "." and "..".
std::size_t FilesIn(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// A pipe, a device or a directory under the pack's name is refused at once:
// reading a pipe would wait for ever, and nothing is created in its place.
TEST_F(PackArchiveTest, AnythingButARegularFileIsRefusedWithoutWaiting) {
  std::filesystem::create_directory(Dir / "folder.pm");
  ASSERT_EQ(mkfifo((Dir / "pipe.pm").c_str(), 0600), 0);
  // The link itself is harmless to inspect, so Open has to judge what it leads to, here a device
  // that never ends.
  std::filesystem::create_symlink("/dev/zero", Dir / "device.pm");
  for (const char* name : {"folder.pm", "pipe.pm", "device.pm"}) {
    // A child process is used because SIGALRM ends the process it reaches.
    const ChildResult r = RunInChild([&] {
      alarm(10);  // a wait on the pipe ends the child instead of the test
      CPackArchive pack;
      return pack.Open((Dir / name).c_str()) == 0 && !pack.IsOpen() ? 0 : 1;
    });
    EXPECT_EQ(r.Status, 0) << name;
  }
  // The three made above and nothing else: a refused Open leaves no new file.
  EXPECT_EQ(FilesIn(Dir.Path()), 3u);
}

TEST_F(PackArchiveTest, AFileThatCannotBeWrittenOpensReadOnly) {
  const Bytes valid = TwoEntryArchive(Dir);
  WriteBytes(PackPath(), valid);
  const std::string source = Make("extra", {1});
  // The source stays readable, so a refused AddFile cannot be blamed on it. The directory becomes
  // passable for others, or the ordinary user could not reach the archive at all.
  chmod(PackPath().c_str(), 0444);
  chmod(source.c_str(), 0444);
  chmod(Dir.Path().c_str(), 0755);
  // Giving up root cannot be undone, so it happens in a child. Each check returns its own number,
  // and the status tells which one failed.
  const int status = RunInChild([&] {
                       if (geteuid() == 0) {  // root writes anything: become an ordinary user
                         const passwd* nobody = getpwnam("nobody");
                         const uid_t uid = nobody ? nobody->pw_uid : 65534;
                         const gid_t gid = nobody ? nobody->pw_gid : 65534;
                         // The group goes first: after setuid the process no longer has the right
                         // to change it.
                         if (setgid(gid) != 0 || setuid(uid) != 0) return 10;
                       }
                       CPackArchive pack;
                       if (pack.Open(PackPath().c_str()) != 1) return 1;
                       if (!pack.IsReadOnly()) return 2;
                       if (Extracted(pack, "two") != Bytes(500, 9)) return 3;
                       // Every way to change the archive must be refused, by index, by name, by
                       // adding and by writing the header, while the extraction above still works.
                       if (pack.AddFile(source.c_str(), "", 0) != 0 || pack.RemoveEntryAt(0) != 0 ||
                           pack.RemoveEntry("one") != 0 || pack.WriteHeader() != 0)
                         return 4;
                       if (pack.GetEntries()->GetCount() != 2) return 5;
                       return 0;
                     }).Status;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytesOf(PackPath()), valid);
}

// With a file size limit the temporary copy cannot be written: the edit
// fails, and the archive keeps its bytes and stays usable.
TEST_F(PackArchiveTest, AFailedWriteLeavesTheArchiveAsItWas) {
  const Bytes valid = TwoEntryArchive(Dir);
  WriteBytes(PackPath(), valid);
  const std::string big = Make("big", Bytes(100000, 3));
  const std::size_t filesBefore = FilesIn(Dir.Path());
  // The limits are lowered in a child, since a lowered hard limit cannot be raised again without
  // privilege and would hit the remaining tests.
  const int status = RunInChild([&] {
                       // By default this signal ends the process at the limit. Ignored, the write
                       // fails with an error that the archive code has to handle.
                       std::signal(SIGXFSZ, SIG_IGN);
                       CPackArchive pack;
                       if (pack.Open(PackPath().c_str()) != 1) return 1;
                       rlimit limit{};
                       // Room for 1000 bytes more than the present archive: 100000 stored bytes do
                       // not fit, but the same run of equal bytes does once compressed.
                       limit.rlim_cur = limit.rlim_max = valid.size() + 1000;
                       if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
                       if (pack.AddFile(big.c_str(), "", 0) != 0) return 3;
                       if (pack.AddFile(big.c_str(), "", 1) != 1) return 4;  // compressed, it fits
                       if (pack.FindEntry("big") != 2) return 5;
                       limit.rlim_cur = limit.rlim_max = 100;
                       if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 6;
                       // Even the shorter archive left by a removal exceeds 100 bytes, so the copy
                       // fails. The list in memory must keep its 3 entries, or it would no longer
                       // match the file.
                       if (pack.RemoveEntryAt(0) != 0 || pack.GetEntries()->GetCount() != 3)
                         return 7;
                       if (Extracted(pack, "two") != Bytes(500, 9)) return 8;
                       return 0;
                     }).Status;
  EXPECT_EQ(status, 0);
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.GetEntries()->GetCount(), 3u);
  EXPECT_EQ(Extracted(pack, "big"), Bytes(100000, 3));
  const Bytes now = ReadBytesOf(PackPath());
  // The header is left out because its entry count went from 2 to 3. The two old records must be
  // the same bytes at the same places.
  EXPECT_EQ(Bytes(now.begin() + 64, now.begin() + static_cast<long>(valid.size())),
            Bytes(valid.begin() + 64, valid.end()));
  EXPECT_EQ(FilesIn(Dir.Path()), filesBefore);  // no temporary file left behind
}

// The archive must be open, as GetEntries() returns null on a closed one.
std::vector<std::string> NamesIn(const CPackArchive& pack) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < pack.GetEntries()->GetCount(); ++i)
    names.push_back(pack.GetEntries()->At(static_cast<int>(i))->Name);
  return names;
}

// Reads through a separate object, so the result shows the file and not what some open archive
// remembers. PackMissing::Fail keeps the check from creating the file it looks for.
std::vector<std::string> NamesOnDisk(const std::string& path) {
  CPackArchive pack;
  if (!pack.Open(path.c_str(), PackMissing::Fail)) return {"(does not open)"};
  return NamesIn(pack);
}

using Names = std::vector<std::string>;

TEST_F(PackArchiveTest, WhatOpenDoesWithAMissingArchive) {
  const std::string source = Make("abcde", {'x', 'y', 'z'});
  CPackArchive pack;
  EXPECT_EQ(pack.Open(PackPath().c_str(), PackMissing::Fail), 0);
  EXPECT_EQ(pack.GetLastError(), ENOENT);
  EXPECT_FALSE(std::filesystem::exists(PackPath()));

  // Open on an empty directory, nothing on disk until the first entry.
  ASSERT_EQ(pack.Open(PackPath().c_str(), PackMissing::CreateOnFirstAdd), 1);
  EXPECT_TRUE(pack.IsOpen());
  EXPECT_EQ(pack.GetEntries()->GetCount(), 0u);
  EXPECT_EQ(pack.Extract("abcde"), nullptr);
  EXPECT_EQ(pack.RemoveEntry("abcde"), 0);
  // A failed first add must not leave an empty archive behind, so the file's absence is checked
  // again after it.
  EXPECT_EQ(pack.AddFile((Dir / "no-such-file").c_str(), "", 0), 0);
  EXPECT_EQ(pack.GetLastError(), ENOENT);
  EXPECT_FALSE(std::filesystem::exists(PackPath()));
  ASSERT_EQ(pack.AddFile(source.c_str(), "", 0), 1);
  EXPECT_TRUE(pack.WasCreated());
  EXPECT_EQ(Extracted(pack, "abcde"), (Bytes{'x', 'y', 'z'}));
  const Bytes file = ReadBytesOf(PackPath());
  ASSERT_EQ(file.size(), 138u);  // as made by Open and then AddFile
  EXPECT_EQ(Le32(file, 12), Le32(file, 16));
  EXPECT_EQ(Le32(file, 20), 1);

  // Another program makes the archive first: the entry joins theirs.
  const std::string other = Dir / "other.pm";
  CPackArchive late;
  // `late` opens while the file is missing and so holds an empty directory. `first` then creates
  // the file, and the add through `late` has to find and extend it rather than replace it.
  ASSERT_EQ(late.Open(other.c_str(), PackMissing::CreateOnFirstAdd), 1);
  CPackArchive first;
  ASSERT_EQ(first.Open(other.c_str()), 1);
  ASSERT_TRUE(first.WasCreated());
  ASSERT_EQ(first.AddFile(source.c_str(), "theirs", 0), 1);
  ASSERT_EQ(late.AddFile(source.c_str(), "mine", 0), 1);
  // Opened to create, but the file was there when the first add came, so this object did not make
  // it.
  EXPECT_FALSE(late.WasCreated());
  EXPECT_EQ(NamesOnDisk(other), (Names{"abcde", "abcde"}));
  EXPECT_EQ(late.GetEntries()->At(0)->Extra, "theirs");
}

TEST_F(PackArchiveTest, AnEditRereadsWhatAnotherProgramChanged) {
  const std::string a = Make("a", Bytes(10, 'a'));
  const std::string x = Make("x", Bytes(20, 'x'));
  const std::string y = Make("y", Bytes(30, 'y'));
  CPackArchive setup;
  ASSERT_EQ(setup.Open(PackPath().c_str()), 1);
  ASSERT_EQ(setup.AddFile(a.c_str(), "", 0), 1);
  setup.Close();

  // Both objects read the directory as [a] before either edits. From here on each edit makes the
  // other object's copy out of date.
  CPackArchive one, two;
  ASSERT_EQ(one.Open(PackPath().c_str()), 1);
  ASSERT_EQ(two.Open(PackPath().c_str()), 1);
  ASSERT_EQ(one.AddFile(x.c_str(), "", 0), 1);
  // `two` still holds the directory of [a]; written back, x would be lost.
  ASSERT_EQ(two.AddFile(y.c_str(), "", 1), 1);
  EXPECT_EQ(NamesOnDisk(PackPath()), (Names{"a", "x", "y"}));
  EXPECT_EQ(NamesIn(two), (Names{"a", "x", "y"}));
  EXPECT_EQ(Extracted(two, "x"), Bytes(20, 'x'));

  // An index of a directory that has changed since is refused, not obeyed.
  ASSERT_EQ(one.RemoveEntry("x"), 1);  // by name: looked up under the lock
  EXPECT_EQ(NamesIn(one), (Names{"a", "y"}));
  // A refused removal must not print the lines of a real one, so the captured output has to be
  // empty.
  testing::internal::CaptureStdout();
  EXPECT_EQ(two.RemoveEntryAt(1), 0);  // two saw x there, y is there now
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(two.GetLastError(), ESTALE);
  EXPECT_EQ(NamesIn(two), (Names{"a", "y"}));  // brought up to date
  // The same index works now, because the refused call reread the directory and index 1 is y in
  // both views.
  ASSERT_EQ(two.RemoveEntryAt(1), 1);
  EXPECT_EQ(NamesOnDisk(PackPath()), (Names{"a"}));
  // `one` still lists y, but the lookup runs on the reread directory, where y is gone, so the
  // result is ENOENT.
  EXPECT_EQ(one.RemoveEntry("y"), 0);
  EXPECT_EQ(one.GetLastError(), ENOENT);
  EXPECT_EQ(Extracted(one, "a"), Bytes(10, 'a'));
}

// Set on the editing thread and polled by the test's thread, hence atomic.
std::atomic<int> EditWaited{0};
void NoteEditWaits(const char*) { EditWaited = 1; }

TEST_F(PackArchiveTest, AnEditWaitsForAnotherAndAddsToWhatThatOneWrote) {
  const std::string a = Make("a", Bytes(10, 'a'));
  const std::string b = Make("b", Bytes(20, 'b'));
  const std::string c = Make("c", Bytes(30, 'c'));
  CPackArchive setup;
  ASSERT_EQ(setup.Open(PackPath().c_str()), 1);
  ASSERT_EQ(setup.AddFile(a.c_str(), "", 0), 1);
  // Two states of the archive are recorded, [a] and [a, b], and the file is put back to the first.
  // The second is written later, as if by another program.
  const Bytes before = ReadBytesOf(PackPath());
  ASSERT_EQ(setup.AddFile(b.c_str(), "", 0), 1);
  const Bytes theirs = ReadBytesOf(PackPath());  // what the other program will write
  WriteBytes(PackPath(), before);
  setup.Close();

  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  // Another program is editing.
  const FileHandle other = OpenRegularForUpdate(PackPath().c_str());
  CReplaceLock held;
  FileHandle newer;
  ASSERT_EQ(held.Acquire(PackPath().c_str(), other.get(), newer, 0), 1);

  // With waiting off, an edit that finds the lock held fails at once with EWOULDBLOCK and leaves
  // the file untouched.
  pack.SetEditWaiting(0);
  EXPECT_EQ(pack.AddFile(c.c_str(), "", 0), 0);
  EXPECT_EQ(pack.GetLastError(), EWOULDBLOCK);
  EXPECT_EQ(pack.RemoveEntry("a"), 0);
  EXPECT_EQ(pack.GetLastError(), EWOULDBLOCK);
  EXPECT_EQ(ReadBytesOf(PackPath()), before);
  EXPECT_EQ(Extracted(pack, "a"), Bytes(10, 'a'));  // reading needs no lock

  pack.SetEditWaiting(1, NoteEditWaits);
  EditWaited = 0;
  // A plain int is enough: the thread writes it, and it is read only after join().
  int added = -1;
  std::thread editor([&] { added = pack.AddFile(c.c_str(), "", 0); });
  // Waits until the editor reports that it is blocked, for 20000 sleeps of at least 1 ms each.
  // Replacing the file sooner would not test an edit that was already waiting.
  for (int i = 0; i < 20000 && !EditWaited; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // EXPECT goes on after a failure, so the lock is still released and the thread joined.
  // Destroying an unjoined std::thread ends the process.
  EXPECT_EQ(EditWaited, 1);
  // The other program's edit replaces the file that `pack` waits to lock.
  ASSERT_TRUE(WriteReplacement(PackPath(), 0644, [&](std::FILE* out) {
    // A short write returns false, which reports the replacement as failed.
    return std::fwrite(theirs.data(), 1, theirs.size(), out) == theirs.size();
  }));
  // Released only after the replacement, so the waiting edit wakes up with a lock on a file the
  // path no longer names. It must go over to the new file and read it, or b would be lost.
  held.Release();
  editor.join();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(NamesOnDisk(PackPath()), (Names{"a", "b", "c"}));
  EXPECT_EQ(NamesIn(pack), (Names{"a", "b", "c"}));
  EXPECT_EQ(Extracted(pack, "b"), Bytes(20, 'b'));
  EXPECT_EQ(Extracted(pack, "c"), Bytes(30, 'c'));
}

TEST_F(PackArchiveTest, AnAddGoesBehindTheLastRecordEvenWithBytesAfterIt) {
  const std::string a = Make("a", Bytes(10, 'a'));
  const std::string b = Make("b", Bytes(20, 'b'));
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(a.c_str(), "", 0), 1);
  pack.Close();
  Bytes file = ReadBytesOf(PackPath());
  // The file ends exactly behind its last record here, at 64 + 64 + 2 + 1 + 10 = 141. The new
  // record must start there, not at 145 behind the extra bytes.
  const std::size_t records = file.size();
  const Bytes tail = {'J', 'U', 'N', 'K'};
  file.insert(file.end(), tail.begin(), tail.end());
  WriteBytes(PackPath(), file);

  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(b.c_str(), "", 0), 1);
  EXPECT_EQ(pack.GetEntries()->At(1)->Offset, static_cast<std::int32_t>(records));
  EXPECT_EQ(NamesOnDisk(PackPath()), (Names{"a", "b"}));
  const Bytes now = ReadBytesOf(PackPath());
  EXPECT_EQ(Bytes(now.end() - 4, now.end()), tail);  // kept, still behind every record
  ASSERT_EQ(pack.RemoveEntryAt(0), 1);
  EXPECT_EQ(NamesOnDisk(PackPath()), (Names{"b"}));
  EXPECT_EQ(Extracted(pack, "b"), Bytes(20, 'b'));
}

// Kills a child running `body` (for ever) after `delay`.
template <typename Body>
void KillDuring(Body body, std::chrono::microseconds delay) {
  // fork copies unwritten stdio buffers into the child, so they are emptied first.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);  // the removal lines
    body();
    // Ends the child at once if `body` returns. Going back to the caller instead would run the
    // rest of the test twice.
    _exit(0);
  }
  // Only the parent gets here. It sleeps, kills the child and waits for its end, so the child is
  // no longer writing when the caller looks at the files.
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Everything in the directory beside the files named.
std::set<std::string> OthersIn(const std::filesystem::path& dir, std::set<std::string> known) {
  // Compares bare file names, so `known` must hold names without a directory.
  std::set<std::string> others;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (!known.count(e.path().filename().string())) others.insert(e.path().filename().string());
  return others;
}

// 1 when `names` holds one not in `seen` (which then holds them all).
int NewOnes(const std::set<std::string>& names, std::set<std::string>& seen) {
  // The result is 1 however many names are new, so a caller summing it counts kills that left
  // something, not files. A file that stays from round to round counts once.
  int fresh = 0;
  for (const std::string& name : names) fresh |= seen.insert(name).second ? 1 : 0;
  return fresh;
}

// Killed at any moment, an edit leaves the archive as it was or as the edit
// makes it, and no temporary file once the next edit has run; the same on
// the road without unnamed files.
class KilledEdits : public PackArchiveTest, public ::testing::WithParamInterface<int> {
 protected:
  // The switch lies outside the fixture, so TearDown sets it back to 1 for the tests that follow.
  void SetUp() override { UseUnnamedTemporaries(GetParam()); }
  void TearDown() override { UseUnnamedTemporaries(1); }
};

TEST_P(KilledEdits, LeaveTheOldArchiveOrTheNew) {
  // A megabyte of random bytes makes each write long enough for a kill to land inside it. The
  // fixed seed gives the same data and delays on every run.
  Bytes big(1 << 20);
  std::mt19937 random(7);
  for (auto& byte : big) byte = static_cast<std::uint8_t>(random());
  const std::string a = Make("a", Bytes(100, 'a'));
  const std::string source = Make("big", big);
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(a.c_str(), "", 0), 1);
  const Bytes old = ReadBytesOf(PackPath());
  // Times one add and one removal, with the read between them, so that the kill delays below suit
  // the speed of the machine.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(pack.AddFile(source.c_str(), "", 0), 1);
  const Bytes added = ReadBytesOf(PackPath());
  testing::internal::CaptureStdout();
  ASSERT_EQ(pack.RemoveEntryAt(1), 1);
  testing::internal::GetCapturedStdout();
  const auto cycle = std::chrono::steady_clock::now() - start;
  // The rounds rest on this: if a removal restores the old bytes exactly, the loop in the child
  // has only two valid states, `old` and `added`.
  ASSERT_EQ(ReadBytesOf(PackPath()), old);
  pack.Close();

  const std::set<std::string> known = {"test.pm", "a", "big"};
  // Twice the cycle plus 500 microseconds, so kills fall before, during and after the first edits.
  // A cycle of 10 ms gives delays from 0 to 20.5 ms.
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(cycle * 2) +
                    std::chrono::microseconds(500);
  std::uniform_int_distribution<long> delay(0, static_cast<long>(span.count()));
  int asBefore = 0, asAfter = 0, leftovers = 0, missing = 0;
  std::set<std::string> seen;  // temporary files found after a kill
  for (int round = 0; round < 40; ++round) {
    // Each round starts from the old archive, whatever the last kill left. Temporary files are
    // left alone, as the edits have to clear them up.
    WriteBytes(PackPath(), old);
    KillDuring(
        [&] {
          CPackArchive editor;
          if (!editor.Open(PackPath().c_str())) _exit(1);
          // Runs until killed. The archive holds "a" at index 0, so the file just added is always
          // at index 1, and each turn ends where it began.
          for (;;) {
            editor.AddFile(source.c_str(), "", 0);
            editor.RemoveEntryAt(1);
          }
        },
        std::chrono::microseconds(delay(random)));
    const Bytes now = ReadBytesOf(PackPath());
    // Anything but the two whole states is a failure, and so is a missing file or a mixture of
    // both.
    if (now == old)
      ++asBefore;
    else if (now == added)
      ++asAfter;
    else
      ADD_FAILURE() << "round " << round << ": an archive of " << now.size() << " bytes";
    leftovers += NewOnes(OthersIn(Dir.Path(), known), seen);
  }
  // The next edit clears up after the killed ones.
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(a.c_str(), "", 0), 1);
  // One ordinary edit must have removed every temporary file the killed ones left, so nothing but
  // the known names remains.
  EXPECT_EQ(OthersIn(Dir.Path(), known), std::set<std::string>{});

  // Creating: no archive, or a whole empty one.
  for (int round = 0; round < 40; ++round) {
    std::filesystem::remove(PackPath());
    KillDuring(
        [&] {
          // Creates, closes and deletes the archive over and over, so a kill can fall before,
          // during or after the creation.
          for (;;) {
            CPackArchive creator;
            creator.Open(PackPath().c_str());
            creator.Close();
            ::unlink(PackPath().c_str());
          }
        },
        std::chrono::microseconds(delay(random) / 8));
    // No file is a valid outcome, as the kill may come before the creation or after the unlink. If
    // there is one, it must be a full 64-byte header that opens with no entries.
    if (!std::filesystem::exists(PackPath())) {
      ++missing;
    } else {
      EXPECT_EQ(std::filesystem::file_size(PackPath()), 64u) << "round " << round;
      EXPECT_EQ(NamesOnDisk(PackPath()), Names{}) << "round " << round;
    }
    leftovers += NewOnes(OthersIn(Dir.Path(), known), seen);
  }
  // Open makes the archive again if the last kill left none. The add is then the edit that must
  // clear up.
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(a.c_str(), "", 0), 1);
  EXPECT_EQ(OthersIn(Dir.Path(), known), std::set<std::string>{});
  std::cout << "[ kills    ] " << (GetParam() ? "unnamed" : "named") << " files: 40 edits killed, "
            << asBefore << " left the old archive, " << asAfter << " the new; " << leftovers
            << " of 80 kills left a temporary file for the next edit to remove; 40 creates killed, "
            << missing << " left no archive, the others an empty whole one\n";
  // How the kills divide depends on timing, so neither count is required on its own. The strict
  // check is the failure raised in the loop.
  EXPECT_GT(asBefore + asAfter, 0);
}

// 1 runs the kills with unnamed temporary files, 0 with named ones, which a kill can leave behind
// in the directory.
INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, KilledEdits, ::testing::Values(1, 0));

}  // namespace

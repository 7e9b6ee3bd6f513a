#include "archive/PackArchive.h"

#include "ArchiveBytes.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

namespace {

Bytes Extracted(CPackArchive& pack, const char* name) {
  ByteBuffer data = pack.Extract(name);
  if (!data) return {0xDE, 0xAD};  // never a real entry in these tests
  const std::int32_t size = pack.GetEntrySize(name);
  return Bytes(data.get(), data.get() + size);
}

class PackArchiveTest : public ::testing::Test {
 protected:
  std::string Make(const std::string& name, const Bytes& data) {
    const std::string path = Dir / name;
    WriteBytes(path, data);
    return path;
  }
  std::string PackPath() const { return Dir / "test.pm"; }
  CTempDir Dir;
};

TEST_F(PackArchiveTest, TheGlobalPackStartsClosed) {
  EXPECT_FALSE(ThePack.IsOpen());
  EXPECT_EQ(ThePack.GetEntries(), nullptr);
  EXPECT_EQ(ThePack.GetEntrySize("boy.RAW"), -1);
  EXPECT_EQ(ThePack.Extract("boy.RAW"), nullptr);
  EXPECT_EQ(ThePack.Close(), 1);
}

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
  EXPECT_GE(file[12] | file[13] << 8, 2000);
  EXPECT_LE(file[14], 11);
  EXPECT_EQ(Le32(file, 20), 0);
  EXPECT_EQ(Bytes(file.begin() + 24, file.end()), Bytes(40, 0));

  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);  // and it reopens as a valid, empty archive
  EXPECT_FALSE(pack.WasCreated());
  EXPECT_EQ(pack.GetEntries()->GetCount(), 0u);
}

TEST_F(PackArchiveTest, OneStoredFiveCharacterEntryMakesA138ByteArchive) {
  std::filesystem::create_directory(Dir.Path() / "sub");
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
  EXPECT_EQ(Le32(file, 76), 2);   // Flags
  EXPECT_EQ(Le32(file, 80), 0);   // Date
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[128])), "abcde");
  EXPECT_EQ(file[134], 0);  // empty Extra
  EXPECT_EQ(Bytes(file.begin() + 135, file.end()), (Bytes{'x', 'y', 'z'}));

  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  const PackEntry* entry = pack.GetEntries()->At(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Name, "abcde");
  EXPECT_EQ(entry->Offset, 64);
  EXPECT_EQ(Extracted(pack, "abcde"), (Bytes{'x', 'y', 'z'}));
}

TEST_F(PackArchiveTest, NamesAreExactFirstMatchWinsAndBackslashesSeparate) {
  std::filesystem::create_directory(Dir.Path() / "other");
  const std::string first = Make("Boy.RAW", {1, 2, 3});
  const std::string second = Make("other/Boy.RAW", {4, 5, 6, 7});
  const std::string windows = Make("pics\\data\\zolvi.raw", {9});
  CPackArchive pack;
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  ASSERT_EQ(pack.AddFile(first.c_str(), "one", 0), 1);
  ASSERT_EQ(pack.AddFile(second.c_str(), "two", 1), 1);
  ASSERT_EQ(pack.AddFile(windows.c_str(), "", 0), 1);

  EXPECT_EQ(pack.FindEntry("Boy.RAW"), 0);
  EXPECT_EQ(pack.GetEntrySize("Boy.RAW"), 3);
  EXPECT_EQ(Extracted(pack, "Boy.RAW"), (Bytes{1, 2, 3}));
  EXPECT_EQ(pack.FindEntry("boy.raw"), -1);
  EXPECT_EQ(pack.FindEntry("Boy.RAW "), -1);
  EXPECT_EQ(pack.FindEntry("zolvi.raw"), 2);
  EXPECT_EQ(pack.GetEntries()->At(1)->Extra, "two");
  EXPECT_EQ(pack.GetEntries()->At(1)->Flags, 1);

  ASSERT_EQ(pack.RemoveEntry("Boy.RAW"), 1);  // the first of the two
  EXPECT_EQ(Extracted(pack, "Boy.RAW"), (Bytes{4, 5, 6, 7}));
  EXPECT_EQ(pack.RemoveEntry("missing"), 0);
}

TEST_F(PackArchiveTest, StoredAndCompressedEntriesOfEverySizeExtract) {
  Bytes picture;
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
  for (std::uint32_t flags : {3u, 0u, 4u}) {
    PutLe32(file, 76, flags);
    WriteBytes(PackPath(), file);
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
  const Bytes before = ReadBytesOf(PackPath());
  ASSERT_EQ(pack.AddFile(c.c_str(), "", 1), 1);
  ASSERT_EQ(pack.RemoveEntryAt(2), 1);
  EXPECT_EQ(ReadBytesOf(PackPath()), before);

  // Removing the first entry shifts the second down by its Entrysize.
  const std::int32_t firstSize = 64 + 6 + 1 + 100;
  testing::internal::CaptureStdout();
  ASSERT_EQ(pack.RemoveEntryAt(0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Offset: 0x00000040\nFilesize: " + std::to_string(before.size()) +
                "\nfh.Entrysize: " + std::to_string(firstSize) + "\n");
  const Bytes after = ReadBytesOf(PackPath());
  EXPECT_EQ(after.size(), before.size() - static_cast<std::size_t>(firstSize));
  EXPECT_EQ(Bytes(after.begin() + 64, after.end()),
            Bytes(before.begin() + 64 + firstSize, before.end()));
  EXPECT_EQ(Le32(after, 20), 1);
  EXPECT_EQ(Le32(after, 12), Le32(before, 12));  // dates keep their creation values
  EXPECT_EQ(pack.GetEntries()->At(0)->Offset, 64);
  EXPECT_EQ(Extracted(pack, "b.raw"), Bytes(200, 'b'));
  EXPECT_EQ(pack.RemoveEntryAt(1), 0);
  EXPECT_EQ(pack.RemoveEntryAt(-1), 0);
  pack.Close();
  ASSERT_EQ(pack.Open(PackPath().c_str()), 1);
  EXPECT_EQ(Extracted(pack, "b.raw"), Bytes(200, 'b'));
}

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

TEST(PackEntryList, GrowsAndShrinksEightSlotsAtATime) {
  CPackEntryList list;
  EXPECT_EQ(list.GetCapacity(), 8u);
  std::vector<std::uint32_t> capacities;
  for (int i = 0; i < 17; ++i) {
    PackEntry e;
    e.Name = "e" + std::to_string(i);
    EXPECT_EQ(list.Append(e), 1);
    capacities.push_back(list.GetCapacity());
  }
  EXPECT_EQ(capacities[7], 8u);
  EXPECT_EQ(capacities[8], 16u);
  EXPECT_EQ(capacities[16], 24u);
  EXPECT_EQ(list.RemoveAt(17), 0);
  EXPECT_EQ(list.RemoveAt(-1), 0);
  EXPECT_EQ(list.RemoveAt(0), 1);  // 16 left in 24: 8 free, give them back
  EXPECT_EQ(list.GetCapacity(), 16u);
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

TEST_F(PackArchiveTest, DamagedDirectoriesAreRefused) {
  const Bytes valid = TwoEntryArchive(Dir);
  ASSERT_EQ(valid.size(), 64u + 64 + 4 + 2 + 50 + 64 + 4 + 1 +
                              static_cast<std::size_t>(Le32(valid, 64 + 120 + 8)));
  auto with = [&](std::size_t at, std::uint32_t value) {
    Bytes b = valid;
    PutLe32(b, at, value);
    return b;
  };
  const std::size_t second = 64 + 120;  // the second record
  Bytes noTerminators = valid;
  for (std::size_t i = 128; i < 128 + 6; ++i) noTerminators[i] = 'n';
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
  for (std::size_t n = 0; n < valid.size(); ++n) {
    WriteBytes(PackPath(), Bytes(valid.begin(), valid.begin() + static_cast<long>(n)));
    CPackArchive pack;
    EXPECT_EQ(pack.Open(PackPath().c_str()), 0) << "cut at " << n;
  }
}

TEST_F(PackArchiveTest, DamagedDataExtractsToNull) {
  const Bytes valid = TwoEntryArchive(Dir);
  const std::size_t second = 64 + 120;  // the second record
  auto with = [&](std::size_t at, std::uint32_t value) {
    Bytes b = valid;
    PutLe32(b, at, value);
    return b;
  };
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

std::size_t FilesIn(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// A pipe, a device or a directory under the pack's name is refused at once:
// reading a pipe would wait for ever, and nothing is created in its place.
TEST_F(PackArchiveTest, AnythingButARegularFileIsRefusedWithoutWaiting) {
  std::filesystem::create_directory(Dir / "folder.pm");
  ASSERT_EQ(mkfifo((Dir / "pipe.pm").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", Dir / "device.pm");
  for (const char* name : {"folder.pm", "pipe.pm", "device.pm"}) {
    const ChildResult r = RunInChild([&] {
      alarm(10);  // a wait on the pipe ends the child instead of the test
      CPackArchive pack;
      return pack.Open((Dir / name).c_str()) == 0 && !pack.IsOpen() ? 0 : 1;
    });
    EXPECT_EQ(r.Status, 0) << name;
  }
  EXPECT_EQ(FilesIn(Dir.Path()), 3u);
}

TEST_F(PackArchiveTest, AFileThatCannotBeWrittenOpensReadOnly) {
  const Bytes valid = TwoEntryArchive(Dir);
  WriteBytes(PackPath(), valid);
  const std::string source = Make("extra", {1});
  chmod(PackPath().c_str(), 0444);
  chmod(source.c_str(), 0444);
  chmod(Dir.Path().c_str(), 0755);
  const int status = RunInChild([&] {
                       if (geteuid() == 0) {  // root writes anything: become an ordinary user
                         const passwd* nobody = getpwnam("nobody");
                         const uid_t uid = nobody ? nobody->pw_uid : 65534;
                         const gid_t gid = nobody ? nobody->pw_gid : 65534;
                         if (setgid(gid) != 0 || setuid(uid) != 0) return 10;
                       }
                       CPackArchive pack;
                       if (pack.Open(PackPath().c_str()) != 1) return 1;
                       if (!pack.IsReadOnly()) return 2;
                       if (Extracted(pack, "two") != Bytes(500, 9)) return 3;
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
  const int status = RunInChild([&] {
                       std::signal(SIGXFSZ, SIG_IGN);
                       CPackArchive pack;
                       if (pack.Open(PackPath().c_str()) != 1) return 1;
                       rlimit limit{};
                       limit.rlim_cur = limit.rlim_max = valid.size() + 1000;
                       if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
                       if (pack.AddFile(big.c_str(), "", 0) != 0) return 3;
                       if (pack.AddFile(big.c_str(), "", 1) != 1) return 4;  // compressed, it fits
                       if (pack.FindEntry("big") != 2) return 5;
                       limit.rlim_cur = limit.rlim_max = 100;
                       if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 6;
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
  EXPECT_EQ(Bytes(now.begin() + 64, now.begin() + static_cast<long>(valid.size())),
            Bytes(valid.begin() + 64, valid.end()));
  EXPECT_EQ(FilesIn(Dir.Path()), filesBefore);  // no temporary file left behind
}

}  // namespace

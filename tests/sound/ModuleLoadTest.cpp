#include "KitTestSupport.h"
#include "driver/SongReach.h"
#include "driver/sound/KitErrors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

TEST_F(KitTest, LoadsTheFixtureModule) {
  std::string path = WriteModule();
  StartVirtual();
  KitModule* module = KitLoadModule(path.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(KitFreeModule(module), 1);
  // The same pointer a second time is no longer the kit's.
  EXPECT_EQ(KitFreeModule(module), 0);
  EXPECT_EQ(KitLastError(), KitErrInvalidArguments);
}

TEST_F(KitTest, EachLoadFailureHasItsCode) {
  std::string dir = WriteModule();
  dir = dir.substr(0, dir.rfind('/'));
  std::vector<unsigned char> xm = BuildXmFixture();
  // A module of another format: the same tune as a plain 4-channel MOD
  // signature would be, here just the start of one.
  std::vector<unsigned char> notXm(1084, 0);
  notXm[1080] = 'M';
  notXm[1081] = '.';
  notXm[1082] = 'K';
  notXm[1083] = '.';
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int code;
  } cases[] = {
      {"empty.xm", {}, KitErrInvalidModule},
      {"text.xm", {'h', 'e', 'l', 'l', 'o', '\n'}, KitErrInvalidModule},
      {"header-only.xm", std::vector<unsigned char>(xm.begin(), xm.begin() + 40),
       KitErrInvalidModule},
      {"mod.xm", notXm, KitErrInvalidModule},
  };
  StartVirtual();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/" + c.name;
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    EXPECT_EQ(KitLoadModule(path.c_str()), nullptr);
    EXPECT_EQ(KitLastError(), c.code);
  }
  EXPECT_EQ(KitLoadModule((dir + "/missing.xm").c_str()), nullptr);
  EXPECT_EQ(KitLastError(), KitErrFileNotFound);
  EXPECT_STREQ(KitErrorText(KitLastError()), "File does not exist");
  EXPECT_EQ(KitLoadModule(dir.c_str()), nullptr);
  EXPECT_EQ(KitLastError(), KitErrInvalidPath);
  EXPECT_EQ(KitLoadModule((dir + "/inzolvi.xm/x").c_str()), nullptr);
  EXPECT_EQ(KitLastError(), KitErrInvalidPath);
  EXPECT_EQ(KitLoadModule(nullptr), nullptr);
  EXPECT_EQ(KitLastError(), KitErrInvalidArguments);
  // A pipe without a writer would block the read, a device never end it:
  // both refused at once. A link to a module loads.
  const std::string pipe = dir + "/pipe.xm", device = dir + "/device.xm", link = dir + "/link.xm";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  ASSERT_EQ(symlink((dir + "/inzolvi.xm").c_str(), link.c_str()), 0);
  for (const std::string& path : {pipe, device}) {
    EXPECT_EQ(KitLoadModule(path.c_str()), nullptr) << path;
    EXPECT_EQ(KitLastError(), KitErrFileOpen) << path;
  }
  EXPECT_NE(KitLoadModule(link.c_str()), nullptr);
  if (geteuid() != 0) {  // root reads anything
    std::string locked = dir + "/locked.xm";
    ASSERT_TRUE(WriteBytes(locked, xm));
    chmod(locked.c_str(), 0);
    EXPECT_EQ(KitLoadModule(locked.c_str()), nullptr);
    EXPECT_EQ(KitLastError(), KitErrAccessDenied);
  }
}

TEST_F(KitTest, MisusedOperationsFailWithTheirCodes) {
  std::string path = WriteModule();
  KitPlayStatus status{};
  // Not initialised: nothing can play.
  KitModule* early = KitLoadModule(path.c_str());
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(KitPlayModule(early, 1), 0);
  EXPECT_EQ(KitLastError(), KitErrNoChannels);
  KitClose();

  StartVirtual();
  EXPECT_FALSE(KitInit());
  EXPECT_EQ(KitLastError(), KitErrDeviceBusy);
  KitModule* module = KitLoadModule(path.c_str());
  EXPECT_EQ(KitPlayModule(nullptr, 1), 0);
  EXPECT_EQ(KitLastError(), KitErrInvalidArguments);
  EXPECT_EQ(KitGetPlayStatus(1, &status), 0);
  EXPECT_EQ(KitLastError(), KitErrNotPlaying);
  int handle = KitPlayModule(module, 1);
  ASSERT_GE(handle, 1);
  EXPECT_EQ(KitPlayModule(module, 1), 0);
  EXPECT_EQ(KitLastError(), KitErrDeviceBusy);
  EXPECT_EQ(KitGetPlayStatus(0, &status), 0);
  EXPECT_EQ(KitGetPlayStatus(handle + 1, &status), 0);
  EXPECT_EQ(KitLastError(), KitErrNotPlaying);
  EXPECT_EQ(KitGetPlayStatus(handle, nullptr), 0);
  EXPECT_EQ(KitLastError(), KitErrInvalidArguments);
  EXPECT_EQ(KitSetTimerCallbacks(0, 1, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KitLastError(), KitErrInvalidArguments);
  EXPECT_EQ(KitRemoveTimerCallbacks(), 0);
  EXPECT_EQ(KitStopModule(handle), 1);
  EXPECT_EQ(KitStopModule(handle), 0);
  EXPECT_EQ(KitLastError(), KitErrNotPlaying);
  EXPECT_EQ(KitGetPlayStatus(handle, &status), 0);
}

TEST_F(KitTest, CloseIsSafeTwiceAndFreesWhatIsLeft) {
  std::string path = WriteModule();
  EXPECT_FALSE(KitIsOpen());
  StartVirtual();
  EXPECT_TRUE(KitIsOpen());
  KitModule* module = KitLoadModule(path.c_str());
  ASSERT_GE(KitPlayModule(module, 1), 1);
  ASSERT_EQ(KitSetTimerCallbacks(
                70000, 1, [] {}, nullptr, nullptr),
            1);
  EXPECT_EQ(KitClose(), 1);
  EXPECT_FALSE(KitIsOpen());
  EXPECT_EQ(KitClose(), 1);
  EXPECT_FALSE(KitIsOpen());
}

// The song as the player walks it: orders, each pattern's rows, and the
// restart position from the XM header.
TEST_F(KitTest, TellsTheSongLayout) {
  XmFixtureOptions song;
  song.Patterns = 2;
  song.Rows = 64;
  song.Orders = {1, 0, 1};
  song.Restart = 1;
  const std::string path = WriteModule(song);
  StartVirtual();
  KitModule* module = KitLoadModule(path.c_str());
  ASSERT_NE(module, nullptr);
  SongLayout layout;
  ASSERT_EQ(KitGetSongLayout(module, &layout), 1);
  EXPECT_EQ(layout.Orders, (std::vector<std::uint32_t>{1, 0, 1}));
  EXPECT_EQ(layout.PatternRows, (std::vector<std::uint32_t>{64, 64}));
  EXPECT_EQ(layout.Restart, 1u);
  EXPECT_EQ(KitGetSongLayout(nullptr, &layout), 0);
  EXPECT_EQ(KitLastError(), KitErrInvalidArguments);
  KitClose();
}

// A module the user names (--music) may be of any format the player reads;
// inzolvi.xm stays XM. The order rows come from the module as it loaded.
TEST_F(KitTest, AnyFormatWhenAskedWithItsOrderRows) {
  std::string dir = WriteModule();
  const std::string xm = dir;
  dir = dir.substr(0, dir.rfind('/'));
  const std::string mod = dir + "/tune.mod";
  ASSERT_TRUE(WriteBytes(mod, BuildModFixture({.Patterns = 2, .Orders = {0, 1, 1, 0}})));
  StartVirtual();
  EXPECT_EQ(KitLoadModule(mod.c_str()), nullptr);
  EXPECT_EQ(KitLastError(), KitErrInvalidModule);
  KitClose();

  KitSettings s;
  s.VirtualTime = true;
  s.AnyModuleFormat = true;
  KitApplySettings(s);
  ASSERT_EQ(KitStartup(), 1);
  ASSERT_EQ(KitInit(), 1);
  KitModule* tune = KitLoadModule(mod.c_str());
  ASSERT_NE(tune, nullptr) << KitErrorText(KitLastError());
  std::vector<std::uint32_t> rows = {7};
  ASSERT_EQ(KitGetOrderRows(tune, rows), 1);
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{64, 64, 64, 64}));
  KitModule* fixture = KitLoadModule(xm.c_str());
  ASSERT_NE(fixture, nullptr);
  ASSERT_EQ(KitGetOrderRows(fixture, rows), 1);
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{128, 128, 128}));
  ASSERT_EQ(KitFreeModule(fixture), 1);
  EXPECT_EQ(KitGetOrderRows(fixture, rows), 0);
  EXPECT_TRUE(rows.empty());
  // Two tunes in one file: the first ends by jumping back to its start, so
  // the orders of the second are never reached.
  const std::string two = dir + "/two-tunes.mod";
  ASSERT_TRUE(WriteBytes(
      two,
      BuildModFixture(
          {.Patterns = 3, .Orders = {0, 2, 1, 1}, .Speed = 1, .JumpPattern = 2, .JumpTo = 0})));
  KitModule* tunes = KitLoadModule(two.c_str());
  ASSERT_NE(tunes, nullptr);
  ASSERT_EQ(KitGetOrderRows(tunes, rows), 1);
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{64, 64, 0, 0}));
  ASSERT_EQ(KitFreeModule(tunes), 1);

  // It plays, and the song moves through its orders.
  ASSERT_EQ(KitSetTimerCallbacks(70000, 1, nullptr, nullptr, nullptr), 1);
  const int handle = KitPlayModule(tune, 1);
  ASSERT_GE(handle, 1);
  for (int i = 0; i < 70 * 8; ++i) KitAdvanceRefresh();  // 8 s: 64 rows of 0.12 s and more
  KitPlayStatus status{};
  ASSERT_EQ(KitGetPlayStatus(handle, &status), 1);
  EXPECT_EQ(status.Position, 1u);
}

#pragma once
// Shared set-up for the kit's tests: every test leaves the kit closed.
#include "XmFixture.h"
#include "driver/sound/SoundKit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// Runs stdin from a pipe holding `keys` for the length of a scope (for the
// kit's selection screen).
class CKeysOnStdin {
 public:
  explicit CKeysOnStdin(const std::string& keys) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    close(fds[1]);
    Saved = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
  }
  ~CKeysOnStdin() {
    dup2(Saved, STDIN_FILENO);
    close(Saved);
  }
  CKeysOnStdin(const CKeysOnStdin&) = delete;
  CKeysOnStdin& operator=(const CKeysOnStdin&) = delete;

 private:
  int Saved;
};

class KitTest : public ::testing::Test {
 protected:
  void TearDown() override { KitClose(); }

  // Writes a fixture module into this test's scratch directory.
  std::string WriteModule(const XmFixtureOptions& options = {}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = ScratchDirectory(std::string(info->test_suite_name()) + "." + info->name());
    std::string path = dir + "/inzolvi.xm";
    EXPECT_TRUE(WriteBytes(path, BuildXmFixture(options)));
    return path;
  }

  // Starts the kit in virtual time (no device, no thread).
  static void StartVirtual(int startPosition = 0) {
    KitSettings s;
    s.VirtualTime = true;
    s.StartPosition = startPosition;
    KitApplySettings(s);
    ASSERT_EQ(KitStartup(), 1);
    ASSERT_EQ(KitConfig(), 1);
    ASSERT_EQ(KitInit(), 1);
  }
};

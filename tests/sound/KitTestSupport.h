#pragma once
// Shared set-up for the kit's tests: every test leaves the kit closed.
#include "XmFixture.h"
#include "driver/sound/SoundKit.h"

#include <gtest/gtest.h>

#include <string>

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

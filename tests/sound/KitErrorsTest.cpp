/*
 * Checks the error texts and the mapping from errno values to kit codes through plain calls,
 * without starting the kit.
 */
#include "driver/sound/KitErrors.h"
#include "driver/sound/SoundKit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

TEST(KitErrors, TextsAtTheEndsAndInTheMiddle) {
  EXPECT_STREQ(KitErrorText(0), "OK");
  EXPECT_STREQ(KitErrorText(KitErrFileOpen), "Unable to open file");
  EXPECT_STREQ(KitErrorText(KitErrInvalidModule), "Invalid module file");
  EXPECT_STREQ(KitErrorText(KitErrFileNotFound), "File does not exist");
  EXPECT_STREQ(KitErrorText(KitErrDeviceNotAvailable), "Device is not available");
  EXPECT_STREQ(KitErrorText(KitErrNoDirectSound), "Couldn't load dsound.dll");
  // Code 51 is the last with a text of its own, so a table that is shifted or one entry short
  // shows up here.
  EXPECT_STREQ(KitErrorText(51), "Unsupported sample data format");
}

TEST(KitErrors, EveryCodeHasItsOwnTextAndOthersAreUndefined) {
  std::set<std::string> texts;
  for (int code = 0; code < KitErrorCount; ++code) texts.insert(KitErrorText(code));
  // The set keeps equal texts once: two codes sharing a text would leave 51. Adding a code means
  // raising this count and the 52 below.
  EXPECT_EQ(texts.size(), 52u);
  EXPECT_STREQ(KitErrorText(-1), "Undefined error");
  EXPECT_STREQ(KitErrorText(52), "Undefined error");
}

TEST(KitErrors, FileOpenFailures) {
  EXPECT_EQ(KitFileOpenError(ENOENT), KitErrFileNotFound);
  EXPECT_EQ(KitFileOpenError(EACCES), KitErrAccessDenied);
  EXPECT_EQ(KitFileOpenError(EMFILE), KitErrTooManyFiles);
  EXPECT_EQ(KitFileOpenError(ENOTDIR), KitErrInvalidPath);
  // EIO has no closer code, so it gets the general open failure.
  EXPECT_EQ(KitFileOpenError(EIO), KitErrFileOpen);
}

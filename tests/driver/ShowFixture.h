#pragma once
// A data directory for one run of the program: a tiny module that runs
// through all the cues in about 30 seconds of show time, and, for zolvi
// with the show's own scenes, the pictures of the built data set.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TinyModule.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

const std::string Zolvi = ZOLVI_BINARY_DIR "/zolvi";
// The same main routine over plain stand-in scenes: needs no pictures.
const std::string StandIn = ZOLVI_BINARY_DIR "/tests/zolvi-standin";

class ShowFixture : public testing::Test {
 protected:
  void SetUp() override;
  // Copies the pictures (and the pack, unless told not to) that zolvi needs;
  // false when the data set is not built.
  bool AddPictures(bool withPack = true);
  void AddModule();
  // Runs `program` with --data on the directory, no display and no sound card.
  ProgramResult Run(std::vector<std::string> args, const std::string& input = "",
                    const std::string& program = Zolvi);

  CTempDir Scratch{"show"};
  std::string Dir;  // Scratch's path
  // Set or unset for the runs on top of the fixed environment of Run.
  std::map<std::string, std::optional<std::string>> Env;
  // Where the runs start; empty: where the tests run.
  std::string WorkingDirectory;
};

bool Before(const std::string& text, const std::string& first, const std::string& second);
// A PNG frame as 320x200 bytes of red, green, blue ("" when unreadable).
std::string PngPixels(const std::string& path);
std::vector<std::uint8_t> PngPixel(const std::string& path, int x, int y);

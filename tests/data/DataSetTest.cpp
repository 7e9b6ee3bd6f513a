// The data set as a whole: the same bytes on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DataSet.h"

namespace {

namespace fs = std::filesystem;

std::vector<char> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zolvi-datagen-" + name);
  fs::remove_all(dir);
  return dir;
}

TEST(DataSet, TwoRunsWriteTheSameBytes) {
  const fs::path first = FreshDir("first"), second = FreshDir("second");
  std::string error;
  datagen::DataSetOptions options;
  options.OutDir = first.string();
  ASSERT_TRUE(datagen::WriteDataSet(options, error, nullptr)) << error;
  options.OutDir = second.string();
  ASSERT_TRUE(datagen::WriteDataSet(options, error, nullptr)) << error;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(first)) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(ReadAll(entry.path()), ReadAll(second / entry.path().filename()));
    ++files;
  }
  EXPECT_GE(files, 4);
  fs::remove_all(first);
  fs::remove_all(second);
}

}  // namespace

// pmtool, run as a program in a scratch directory.
#include "ArchiveBytes.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class PmtoolTest : public ::testing::Test {
 protected:
  ProgramResult Pmtool(const std::vector<std::string>& args) {
    ProgramRunOptions o;
    o.Args = {ZOLVI_BINARY_DIR "/pmtool"};
    o.Args.insert(o.Args.end(), args.begin(), args.end());
    o.WorkingDirectory = Dir.Path().string();
    return RunProgram(o);
  }
  void Make(const std::string& name, const Bytes& data) { WriteBytes(Dir / name, data); }
  bool Has(const std::string& name) const { return std::filesystem::exists(Dir.Path() / name); }
  CTempDir Dir;
};

// An archive written byte by byte, for names no file could give.
Bytes ArchiveOf(const std::vector<std::pair<std::string, Bytes>>& entries) {
  Bytes file(64, 0);
  const char magic[] = "[PAKMAN]";
  std::copy(magic, magic + 8, file.begin());
  PutLe32(file, 8, 0x00010000);
  PutLe32(file, 20, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [name, data] : entries) {
    Bytes record(64, 0);
    PutLe32(record, 0, static_cast<std::uint32_t>(64 + name.size() + 2 + data.size()));
    PutLe32(record, 4, static_cast<std::uint32_t>(data.size()));
    PutLe32(record, 8, static_cast<std::uint32_t>(data.size()));
    PutLe32(record, 12, 2);
    record.insert(record.end(), name.begin(), name.end());
    record.push_back(0);
    record.push_back(0);
    record.insert(record.end(), data.begin(), data.end());
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

TEST_F(PmtoolTest, HelpAndUsageErrors) {
  const ProgramResult help = Pmtool({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("Usage: pmtool"), std::string::npos);
  EXPECT_NE(help.Out.find("extract ARCHIVE [NAME...]"), std::string::npos);
  const ProgramResult version = Pmtool({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "pmtool " ZOLVI_VERSION "\n");
  EXPECT_EQ(version.Err, "");
  const std::vector<std::vector<std::string>> bad = {{},
                                                     {"frobnicate", "a.pm"},
                                                     {"list"},
                                                     {"list", "a.pm", "--compress"},
                                                     {"add", "a.pm"},
                                                     {"extract", "a.pm", "-C"},
                                                     {"cat", "a.pm"},
                                                     {"cat", "a.pm", "x", "y"},
                                                     {"list", "a.pm", "extra-operand"}};
  for (const auto& args : bad) {
    const ProgramResult r = Pmtool(args);
    EXPECT_EQ(r.Status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.Err.find("pmtool --help"), std::string::npos);
    EXPECT_EQ(r.Out, "");
  }
  EXPECT_FALSE(Has("a.pm"));
}

TEST_F(PmtoolTest, AddListCatExtractRemoveCheck) {
  Bytes picture;
  for (int i = 0; i < 30000; ++i) picture.push_back(static_cast<std::uint8_t>(i / 100));
  Make("boy.RAW", picture);
  Make("notes.txt", {'h', 'i', '\n'});

  ProgramResult r = Pmtool({"add", "show.pm", "boy.RAW", "--compress", "--extra", "the boy"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");  // dots and progress go to stderr
  EXPECT_NE(r.Err.find(".........."), std::string::npos);
  r = Pmtool({"add", "show.pm", "notes.txt"});
  EXPECT_EQ(r.Status, 0) << r.Err;

  r = Pmtool({"list", "show.pm"});
  EXPECT_EQ(r.Status, 0);
  std::istringstream lines(r.Out);
  std::string first, second, more;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(first.rfind("boy.RAW\t30000\t", 0), 0u) << first;
  EXPECT_NE(first.find("\tcompressed\tthe boy"), std::string::npos) << first;
  EXPECT_EQ(second, "notes.txt\t3\t3\tstored\t");
  EXPECT_FALSE(std::getline(lines, more));

  r = Pmtool({"cat", "show.pm", "boy.RAW"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, std::string(picture.begin(), picture.end()));

  std::filesystem::create_directory(Dir.Path() / "out");
  Make("out/notes.txt", {'o', 'l', 'd'});
  r = Pmtool({"extract", "show.pm", "-C", "out"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadBytesOf(Dir / "out/boy.RAW"), picture);
  EXPECT_EQ(ReadBytesOf(Dir / "out/notes.txt"), (Bytes{'h', 'i', '\n'}));
  std::filesystem::remove(Dir / "boy.RAW");
  r = Pmtool({"extract", "show.pm", "boy.RAW"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadBytesOf(Dir / "boy.RAW"), picture);

  r = Pmtool({"check", "show.pm"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "ok\tboy.RAW\nok\tnotes.txt\nshow.pm: 2 entries, all decode to their size\n");

  r = Pmtool({"remove", "show.pm", "boy.RAW"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("Offset: 0x00000040\nFilesize: "), std::string::npos);
  EXPECT_NE(r.Err.find("fh.Entrysize: "), std::string::npos);
  EXPECT_EQ(Pmtool({"list", "show.pm"}).Out, "notes.txt\t3\t3\tstored\t\n");
}

TEST_F(PmtoolTest, FailuresSayWhatWentWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  Make("damaged.pm", {'[', 'P', 'A', 'K'});
  Make("one.pm", ArchiveOf({{"a", {1}}}));
  const Case cases[] = {
      {{"list", "missing.pm"}, "no such archive"},
      {{"list", "damaged.pm"}, "not a pack archive"},
      {{"list", "."}, ".: is a directory"},
      {{"add", ".", "one.pm"}, ".: is a directory"},
      {{"add", "damaged.pm", "one.pm"}, "not a pack archive"},
      {{"add", "one.pm", "no-such-file"}, "no such file"},
      {{"cat", "one.pm", "b"}, "has no entry b"},
      {{"extract", "one.pm", "b"}, "has no entry b"},
      {{"extract", "one.pm", "-C", "nowhere"}, "no such directory"},
      {{"remove", "one.pm", "b"}, "has no entry b"},
      {{"remove", "missing.pm", "b"}, "no such archive"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Pmtool(c.args);
    EXPECT_EQ(r.Status, 1) << c.args[0] << " " << c.args[1];
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
  }
  EXPECT_FALSE(Has("missing.pm"));
  EXPECT_EQ(ReadBytesOf(Dir / "one.pm"), ArchiveOf({{"a", {1}}}));

  // A file that cannot be added stops the command before anything is
  // written: no empty archive is created, none of the others is added.
  Make("fine", {1, 2});
  for (const char* bad : {"no-such-file", "."}) {
    ProgramResult r = Pmtool({"add", "new.pm", "fine", bad});
    EXPECT_EQ(r.Status, 1) << bad;
    EXPECT_NE(r.Err.find(std::string("cannot add ") + bad), std::string::npos) << r.Err;
    EXPECT_FALSE(Has("new.pm")) << bad;
    r = Pmtool({"add", "one.pm", "fine", bad});
    EXPECT_EQ(r.Status, 1) << bad;
    EXPECT_EQ(ReadBytesOf(Dir / "one.pm"), ArchiveOf({{"a", {1}}})) << bad;
  }

  // remove goes on past a missing name, and still fails.
  Make("three.pm", ArchiveOf({{"a", {1}}, {"b", {2}}, {"c", {3}}}));
  ProgramResult removed = Pmtool({"remove", "three.pm", "a", "nope", "c"});
  EXPECT_EQ(removed.Status, 1);
  EXPECT_NE(removed.Err.find("has no entry nope"), std::string::npos);
  EXPECT_EQ(Pmtool({"list", "three.pm"}).Out, "b\t1\t1\tstored\t\n");

  // A damaged stream: check names it, cat refuses it.
  Bytes data(5000, 'q');
  Make("q", data);
  ASSERT_EQ(Pmtool({"add", "q.pm", "q", "-z"}).Status, 0);
  Bytes file = ReadBytesOf(Dir / "q.pm");
  file[file.size() - 3] ^= 0x5A;
  WriteBytes(Dir / "q.pm", file);
  ProgramResult r = Pmtool({"check", "q.pm"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "DAMAGED\tq\n");
  r = Pmtool({"cat", "q.pm", "q"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("damaged"), std::string::npos);
}

TEST_F(PmtoolTest, ExtractRefusesNamesThatLeaveTheDirectory) {
  std::filesystem::create_directory(Dir.Path() / "target");
  const std::string absolute = (Dir.Path() / "absolute").string();
  const std::vector<std::string> unsafe = {"../escape", absolute, "sub/inner", "..\\win",
                                           "..",        ".",      ""};
  std::vector<std::pair<std::string, Bytes>> entries;
  for (const std::string& name : unsafe) entries.push_back({name, {'x'}});
  entries.push_back({"fine.raw", {'y'}});
  Make("evil.pm", ArchiveOf(entries));

  const ProgramResult r = Pmtool({"extract", "evil.pm", "-C", "target"});
  EXPECT_EQ(r.Status, 1);
  for (const std::string& name : unsafe) {
    const std::string shown = name == "..\\win" ? "..\\\\win" : name;  // escaped
    EXPECT_NE(r.Err.find("refusing to extract \"" + shown + "\""), std::string::npos) << name;
  }
  EXPECT_EQ(ReadBytesOf(Dir / "target/fine.raw"), Bytes{'y'});
  EXPECT_FALSE(Has("escape"));
  EXPECT_FALSE(Has("absolute"));
  EXPECT_FALSE(Has("target/sub"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path() / "target"), {}), 1);

  const ProgramResult named = Pmtool({"extract", "evil.pm", "../escape"});
  EXPECT_EQ(named.Status, 1);
  EXPECT_FALSE(Has("escape"));
}

TEST_F(PmtoolTest, EscapesWhatItPrints) {
  // Names no file could give: a tab and a newline would break list's lines,
  // escape sequences would reach the terminal.
  Make("odd.pm", ArchiveOf({{"tab\there", {1}},
                            {"two\nlines", {2}},
                            {"\x1b]0;owned\x07\x1b[2J", {3}},
                            {"back\\slash", {4}},
                            {"blåbær.raw", {5}}}));
  ProgramResult r = Pmtool({"list", "odd.pm"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out,
            "tab\\there\t1\t1\tstored\t\n"
            "two\\nlines\t1\t1\tstored\t\n"
            "\\x1b]0;owned\\x07\\x1b[2J\t1\t1\tstored\t\n"
            "back\\\\slash\t1\t1\tstored\t\n"
            "blåbær.raw\t1\t1\tstored\t\n");

  r = Pmtool({"check", "odd.pm"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("ok\ttwo\\nlines\n"), std::string::npos) << r.Out;

  // The refusal names the entry without sending its bytes to the terminal.
  r = Pmtool({"extract", "odd.pm"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("refusing to extract \"two\\nlines\""), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("refusing to extract \"\\x1b]0;owned\\x07\\x1b[2J\""), std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.Err.find('\x07'), std::string::npos);
  EXPECT_FALSE(Has("back\\slash"));  // not a plain name either
  EXPECT_TRUE(Has("blåbær.raw"));

  // Command-line text is escaped in messages as well, and so is the extra text.
  r = Pmtool({"list", "no\x1b[2Jsuch.pm"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("no\\x1b[2Jsuch.pm: no such archive"), std::string::npos) << r.Err;
  r = Pmtool({"list", "odd.pm", "--\x1b[2J"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err.find('\x1b'), std::string::npos) << r.Err;
  Make("note", {'n'});
  ASSERT_EQ(Pmtool({"add", "extra.pm", "note", "--extra", "say\thi\n"}).Status, 0);
  EXPECT_EQ(Pmtool({"list", "extra.pm"}).Out, "note\t1\t1\tstored\tsay\\thi\\n\n");

  const ProgramResult help = Pmtool({"--help"});
  EXPECT_NE(help.Out.find("printed escaped"), std::string::npos);
  EXPECT_NE(help.Out.find("\\xNN"), std::string::npos);
}

}  // namespace

// pmtool, run as a program in a scratch directory.
#include "ArchiveBytes.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Gives each test its own scratch directory and runs the tool there, so archive and file names in
// the arguments can be relative. Pmtool returns once the process has ended, with its status and
// its two outputs kept apart; Make and Has prepare and inspect the same directory from the test's
// side.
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
  // Copies eight characters only; the array's terminating zero is not part of the header.
  std::copy(magic, magic + 8, file.begin());
  PutLe32(file, 8, 0x00010000);
  PutLe32(file, 20, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [name, data] : entries) {
    Bytes record(64, 0);
    PutLe32(record, 0, static_cast<std::uint32_t>(64 + name.size() + 2 + data.size()));
    // The same size goes in twice because the data is stored as it is; list shows both numbers,
    // and they are equal for a stored entry.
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
  // Unknown commands, missing or surplus operands and misplaced options. They end with status 2,
  // which keeps them apart from the 1 of a command that was understood but failed, and standard
  // output stays empty for whoever pipes it.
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
  // add was among the commands tried with this name, so a usage error must be found before the
  // archive is created.
  EXPECT_FALSE(Has("a.pm"));
}

TEST_F(PmtoolTest, AddListCatExtractRemoveCheck) {
  Bytes picture;
  // Runs of 100 equal bytes, which compress well. The value passes 255 at i = 25600 and starts
  // again from 0.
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
  // The stored size that comes next is left out of the comparison, as it depends on the
  // compressor; the second entry is stored, so its whole line can be fixed.
  EXPECT_EQ(first.rfind("boy.RAW\t30000\t", 0), 0u) << first;
  EXPECT_NE(first.find("\tcompressed\tthe boy"), std::string::npos) << first;
  EXPECT_EQ(second, "notes.txt\t3\t3\tstored\t");
  EXPECT_FALSE(std::getline(lines, more));

  r = Pmtool({"cat", "show.pm", "boy.RAW"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, std::string(picture.begin(), picture.end()));

  std::filesystem::create_directory(Dir.Path() / "out");
  Make("out/notes.txt", {'o', 'l', 'd'});
  // A file that is there is kept; --force replaces it.
  r = Pmtool({"extract", "show.pm", "-C", "out"});
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_EQ(r.Err,
            "pmtool: not extracting notes.txt: out/notes.txt is there already (--force "
            "replaces it)\n");
  // The refusal of notes.txt makes the status 1 but does not stop the command: the other entry is
  // still extracted.
  EXPECT_EQ(ReadBytesOf(Dir / "out/boy.RAW"), picture);
  EXPECT_EQ(ReadBytesOf(Dir / "out/notes.txt"), (Bytes{'o', 'l', 'd'}));
  r = Pmtool({"extract", "--force", "show.pm", "-C", "out"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadBytesOf(Dir / "out/notes.txt"), (Bytes{'h', 'i', '\n'}));
  // Extraction without --force refuses a file that is there, and boy.RAW is still in the scratch
  // directory as the source of the add.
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
  // boy.RAW was added first, so its record starts right after the 64-byte file header: 0x40.
  EXPECT_NE(r.Err.find("Offset: 0x00000040\nFilesize: "), std::string::npos);
  EXPECT_NE(r.Err.find("fh.Entrysize: "), std::string::npos);
  EXPECT_EQ(Pmtool({"list", "show.pm"}).Out, "notes.txt\t3\t3\tstored\t\n");
}

// Covers commands that are well formed but cannot be done: they end with status 1 and a message
// naming the cause, and leave existing archives byte for byte as they were.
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
  // list and remove were both tried on this name; neither may create the archive it fails to find.
  EXPECT_FALSE(Has("missing.pm"));
  EXPECT_EQ(ReadBytesOf(Dir / "one.pm"), ArchiveOf({{"a", {1}}}));

  // A file that cannot be added stops the command before anything is
  // written: no empty archive is created, none of the others is added.
  Make("fine", {1, 2});
  for (const char* bad : {"no-such-file", "."}) {
    // The good file comes first on purpose: adding the files one by one would write it before the
    // bad name was reached.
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
  // The missing name stands between two that exist. Only b being left shows that c was still
  // removed after the failure.
  ProgramResult removed = Pmtool({"remove", "three.pm", "a", "nope", "c"});
  EXPECT_EQ(removed.Status, 1);
  EXPECT_NE(removed.Err.find("has no entry nope"), std::string::npos);
  EXPECT_EQ(Pmtool({"list", "three.pm"}).Out, "b\t1\t1\tstored\t\n");

  // A damaged stream: check names it, cat refuses it.
  Bytes data(5000, 'q');
  Make("q", data);
  ASSERT_EQ(Pmtool({"add", "q.pm", "q", "-z"}).Status, 0);
  Bytes file = ReadBytesOf(Dir / "q.pm");
  // The only entry's data ends the file, so this byte lies in the compressed stream. XOR with a
  // nonzero value changes it whatever it was.
  file[file.size() - 3] ^= 0x5A;
  WriteBytes(Dir / "q.pm", file);
  ProgramResult r = Pmtool({"check", "q.pm"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "DAMAGED\tq\n");
  r = Pmtool({"cat", "q.pm", "q"});
  EXPECT_EQ(r.Status, 1);
  // Nothing at all is printed, not even the part that decodes before the damage, so cat has to
  // decode the entry whole before it writes.
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("damaged"), std::string::npos);
}

TEST_F(PmtoolTest, ExtractRefusesNamesThatLeaveTheDirectory) {
  std::filesystem::create_directory(Dir.Path() / "target");
  // Lies inside the scratch directory, so that a tool which did follow the absolute name would
  // leave the file where the test looks for it.
  const std::string absolute = (Dir.Path() / "absolute").string();
  const std::vector<std::string> unsafe = {"../escape", absolute, "sub/inner", "..\\win",
                                           "..",        ".",      ""};
  std::vector<std::pair<std::string, Bytes>> entries;
  for (const std::string& name : unsafe) entries.push_back({name, {'x'}});
  // Placed after the refused names to show that extraction goes on past them.
  entries.push_back({"fine.raw", {'y'}});
  Make("evil.pm", ArchiveOf(entries));

  const ProgramResult r = Pmtool({"extract", "evil.pm", "-C", "target"});
  EXPECT_EQ(r.Status, 1);
  for (const std::string& name : unsafe) {
    // Messages print a backslash doubled, so the name with one backslash appears with two.
    const std::string shown = name == "..\\win" ? "..\\\\win" : name;  // escaped
    EXPECT_NE(r.Err.find("refusing to extract \"" + shown + "\""), std::string::npos) << name;
  }
  EXPECT_EQ(ReadBytesOf(Dir / "target/fine.raw"), Bytes{'y'});
  // With target as the destination, "../escape" would land in the scratch directory itself, which
  // is where Has looks.
  EXPECT_FALSE(Has("escape"));
  EXPECT_FALSE(Has("absolute"));
  EXPECT_FALSE(Has("target/sub"));
  // Exactly one file may be in target, fine.raw; this also catches a refused name written there
  // under some other spelling.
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
  // Control characters become \t, \n or \xNN and a backslash is doubled, so a printed \n is never
  // confused with a name that holds a backslash and an n. The UTF-8 letters pass unchanged. Each
  // entry still takes one line with its tabs in place.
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
  // Looks for the raw bytes anywhere in the output, in addition to the escaped text expected
  // above, since a message could contain both.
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
  // The newline inside the extra text is printed as \n; the real one after it ends the line.
  EXPECT_EQ(Pmtool({"list", "extra.pm"}).Out, "note\t1\t1\tstored\tsay\\thi\\n\n");

  const ProgramResult help = Pmtool({"--help"});
  EXPECT_NE(help.Out.find("printed escaped"), std::string::npos);
  EXPECT_NE(help.Out.find("\\xNN"), std::string::npos);
}

// Takes the text before the first tab of each line. A set is used because edits running at once
// finish in an unpredictable order, so only the presence of the names can be compared.
std::set<std::string> ListedNames(const std::string& listing) {
  std::set<std::string> names;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) names.insert(line.substr(0, line.find('\t')));
  return names;
}

// The same seed gives the same bytes again, so a test can rebuild what it wrote instead of keeping
// it. Random bytes hardly compress, which keeps archives large and edits slow enough to overlap.
Bytes Noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Edits rewrite an archive from what they read, so two that read the same state would lose one
// change. Eight processes at a time edit one archive here, and each change must be in the final
// listing: after three rounds base and 24 names, then eight removed and eight added.
TEST_F(PmtoolTest, EditsAtTheSameMomentAllTakeEffect) {
  constexpr int Editors = 8;
  // Every editor starts at once; each is one pmtool process.
  const auto together = [&](const std::vector<std::vector<std::string>>& commands) {
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed; the results are read after the joins.
    std::vector<ProgramResult> results(commands.size());
    std::vector<std::thread> editors;
    for (std::size_t i = 0; i < commands.size(); ++i)
      editors.emplace_back([&, i] { results[i] = Pmtool(commands[i]); });
    for (auto& editor : editors) editor.join();
    for (std::size_t i = 0; i < commands.size(); ++i)
      EXPECT_EQ(results[i].Status, 0)
          << commands[i][0] << " " << commands[i][2] << ": " << results[i].Err;
  };
  Make("base", {'b'});
  ASSERT_EQ(Pmtool({"add", "shared.pm", "base"}).Status, 0);
  std::set<std::string> expected = {"base"};
  for (int round = 0; round < 3; ++round) {
    std::vector<std::vector<std::string>> adds, creates;
    std::set<std::string> created;
    for (int i = 0; i < Editors; ++i) {
      const std::string name = "r" + std::to_string(round) + "-" + std::to_string(i);
      Make(name, Noise(100000, static_cast<unsigned>(round * 100 + i)));
      adds.push_back({"add", "shared.pm", name});
      creates.push_back({"add", "new" + std::to_string(round) + ".pm", name, "-z"});
      expected.insert(name);
      created.insert(name);
    }
    together(adds);
    // A lost edit still reports success, so the names are compared and not just the statuses.
    EXPECT_EQ(ListedNames(Pmtool({"list", "shared.pm"}).Out), expected) << "round " << round;
    // The archive does not exist yet: one of them creates it, the others add.
    together(creates);
    const std::string made = "new" + std::to_string(round) + ".pm";
    EXPECT_EQ(ListedNames(Pmtool({"list", made}).Out), created) << "round " << round;
    EXPECT_EQ(Pmtool({"check", made}).Status, 0);
  }
  // Removes and adds at once.
  std::vector<std::vector<std::string>> mixed;
  for (int i = 0; i < Editors; ++i) {
    // The r0 names were added to shared.pm in the first round, so each remove has an entry to
    // find, whatever order the processes run in.
    const std::string old = "r0-" + std::to_string(i), fresh = "m-" + std::to_string(i);
    Make(fresh, Noise(50000, static_cast<unsigned>(1000 + i)));
    mixed.push_back({"remove", "shared.pm", old});
    mixed.push_back({"add", "shared.pm", fresh});
    expected.erase(old);
    expected.insert(fresh);
  }
  together(mixed);
  EXPECT_EQ(ListedNames(Pmtool({"list", "shared.pm"}).Out), expected);
  const ProgramResult check = Pmtool({"check", "shared.pm"});
  EXPECT_EQ(check.Status, 0) << check.Out;
  // Compares one entry's content, rebuilt from seed 1000 + 3, since a listing alone would not show
  // data mixed up between entries.
  EXPECT_EQ(Pmtool({"cat", "shared.pm", "m-3"}).Out, [] {
    const Bytes b = Noise(50000, 1003);
    return std::string(b.begin(), b.end());
  }());
}

// Whether a process waits for the flock of the file with inode `ino`.
bool SomeoneWaitsForTheLockOf(ino_t ino) {
  std::ifstream locks("/proc/locks");
  // A line of /proc/locks gives the file as major:minor:inode followed by a space. With the colon
  // and the space around it, inode 12 does not match 112 or 123.
  const std::string mark = ":" + std::to_string(ino) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find("FLOCK") != std::string::npos &&
        line.find(mark) != std::string::npos)
      return true;
  return false;
}

TEST_F(PmtoolTest, AnEditWaitsForAnotherOrWithNoWaitFailsAtOnce) {
  Make("a", {'a'});
  Make("b", {'b', 'b'});
  Make("c", {'c', 'c', 'c'});
  ASSERT_EQ(Pmtool({"add", "theirs.pm", "a", "c"}).Status, 0);
  ASSERT_EQ(Pmtool({"add", "l.pm", "a"}).Status, 0);
  const Bytes before = ReadBytesOf(Dir / "l.pm");

  // Another program is editing l.pm.
  const int held = ::open((Dir / "l.pm").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const std::vector<std::vector<std::string>> impatient = {
      {"--no-wait", "add", "l.pm", "b"},
      {"add", "l.pm", "b", "--no-wait"},
      {"--no-wait", "remove", "l.pm", "a"},
      {"remove", "l.pm", "a", "--no-wait"},
  };
  for (const auto& args : impatient) {
    const ProgramResult r = Pmtool(args);
    EXPECT_EQ(r.Status, 1) << args[0] << " " << args[1];
    EXPECT_NE(r.Err.find("pmtool: l.pm is being edited by another program; try again, or leave "
                         "out --no-wait\n"),
              std::string::npos)
        << r.Err;
    // remove prints this when it gets to the entry; its absence shows that the command gave up
    // before starting the work.
    EXPECT_EQ(r.Err.find("Offset:"), std::string::npos);
    EXPECT_EQ(ReadBytesOf(Dir / "l.pm"), before);
  }
  // Reading takes no lock; --no-wait belongs to the edits.
  EXPECT_EQ(Pmtool({"--no-wait", "list", "l.pm"}).Out, "a\t1\t1\tstored\t\n");
  EXPECT_EQ(Pmtool({"cat", "l.pm", "a"}).Out, "a");
  // Placed after list the option is a usage error, while ahead of the command, as above, it is
  // accepted and has no effect on reading.
  EXPECT_EQ(Pmtool({"list", "l.pm", "--no-wait"}).Status, 2);

  // Without it, pmtool waits; meanwhile the other program replaces the
  // archive. The waiter then adds to what that one wrote.
  struct stat st {};
  // The inode is taken before the rename below, because the waiting process queues on the file
  // that has the name now.
  ASSERT_EQ(::stat((Dir / "l.pm").c_str(), &st), 0);
  ProgramResult waited;
  std::thread editor([&] { waited = Pmtool({"add", "l.pm", "b"}); });
  bool waiting = false;
  // Polls for up to 2000 * 10 ms, 20 seconds, until the kernel lists a waiter. Replacing the
  // archive earlier could let pmtool open the new file straight away and never wait.
  for (int i = 0; i < 2000 && !(waiting = SomeoneWaitsForTheLockOf(st.st_ino)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(waiting);
  EXPECT_EQ(ReadBytesOf(Dir / "l.pm"), before);
  // The name changes hands while the lock is still held, and only then is it released. The waiter
  // wakes with a lock on a file that is no longer l.pm and must open the name again; c in the
  // final listing proves that it did.
  ASSERT_EQ(std::rename((Dir / "theirs.pm").c_str(), (Dir / "l.pm").c_str()), 0);
  ::close(held);
  editor.join();
  EXPECT_EQ(waited.Status, 0) << waited.Err;
  EXPECT_NE(waited.Err.find("pmtool: adding b\npmtool: waiting for another program to finish "
                            "editing l.pm\n"),
            std::string::npos)
      << waited.Err;
  EXPECT_EQ(Pmtool({"list", "l.pm"}).Out,
            "a\t1\t1\tstored\t\nc\t3\t3\tstored\t\nb\t2\t2\tstored\t\n");
}

TEST_F(PmtoolTest, AFailedEditSaysWhy) {
  Make("a", {'a'});
  Make("big", Bytes(100000, 7));
  ASSERT_EQ(Pmtool({"add", "one.pm", "a"}).Status, 0);
  const Bytes before = ReadBytesOf(Dir / "one.pm");
  // A file size limit: the rewrite cannot be written whole.
  ProgramRunOptions o;
  // The limit is 50 blocks, far below the 100000 bytes to be added. A write past it raises
  // SIGXFSZ, which by default ends a process, so the EFBIG message also shows that pmtool survives
  // the signal. With exec, the status is pmtool's own and not the shell's.
  o.Args = {"/bin/sh", "-c", "ulimit -f 50 && exec " ZOLVI_BINARY_DIR "/pmtool add one.pm big"};
  o.WorkingDirectory = Dir.Path().string();
  const ProgramResult r = RunProgram(o);
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("cannot add big: one.pm could not be rewritten (" +
                       std::string(std::strerror(EFBIG)) + "); it is unchanged"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(ReadBytesOf(Dir / "one.pm"), before);

  std::filesystem::create_directory(Dir.Path() / "locked");
  // Without write permission no file can be created in the directory, neither the archive nor a
  // temporary one beside it.
  std::filesystem::permissions(Dir.Path() / "locked", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
  if (::access((Dir / "locked").c_str(), W_OK) != 0) {  // root writes anywhere
    const ProgramResult denied = Pmtool({"add", "locked/new.pm", "a"});
    EXPECT_EQ(denied.Status, 1);
    EXPECT_NE(denied.Err.find("cannot add a: cannot create locked/new.pm (" +
                              std::string(std::strerror(EACCES)) + ")"),
              std::string::npos)
        << denied.Err;
  }
}

// Starts pmtool in `dir` with its output thrown away; for the kill tests,
// which end it at a moment of their choosing (RunProgram waits for the end).
pid_t StartPmtool(const std::vector<std::string>& args, const std::string& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<std::string> text = {ZOLVI_BINARY_DIR "/pmtool"};
  text.insert(text.end(), args.begin(), args.end());
  // Holds pointers into the strings of text, which therefore must not change or go away before the
  // spawn.
  std::vector<char*> argv;
  for (auto& t : text) argv.push_back(t.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The archive's bytes without its creation dates, which a create sets.
Bytes WithoutDates(Bytes file) {
  if (file.size() >= 20) std::fill(file.begin() + 12, file.begin() + 20, 0);
  return file;
}

// Each edit is run once undisturbed, to learn its duration and its finished archive, and then 50
// times with a SIGKILL at a random moment. After each kill the archive must equal the old or the
// finished one, or, if there was none before, may be missing.
TEST_F(PmtoolTest, AKilledEditLeavesTheOldArchiveOrTheNew) {
  Make("big", Noise(1 << 20, 5));
  Make("small1", Bytes(1000, 's'));
  Make("small2", Bytes(2000, 't'));
  // The inputs and the archive itself; any other name in the directory is a temporary file left by
  // a killed edit.
  const std::set<std::string> known = {"big", "small1", "small2", "k.pm"};
  struct Case {
    const char* what;
    std::vector<std::string> before;  // added to make the old archive; empty: none
    std::vector<std::string> edit;    // its new archive is the other state allowed
  };
  const Case cases[] = {
      {"create", {}, {"add", "k.pm", "big"}},
      {"add", {"add", "k.pm", "small1", "small2"}, {"add", "k.pm", "big"}},
      {"remove", {"add", "k.pm", "small1", "big", "small2"}, {"remove", "k.pm", "small1"}},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    std::filesystem::remove(Dir / "k.pm");
    // Stays empty for create, which is how the checks below tell that a missing archive is
    // allowed.
    std::optional<Bytes> old;
    if (!c.before.empty()) {
      ASSERT_EQ(Pmtool(c.before).Status, 0);
      old = ReadBytesOf(Dir / "k.pm");
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t whole = StartPmtool(c.edit, Dir.Path().string());
    int status = -1;
    ASSERT_EQ(::waitpid(whole, &status, 0), whole);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(status, 0);
    const Bytes made = ReadBytesOf(Dir / "k.pm");
    // Delays run from 0 to one and a half times the undisturbed duration, so kills can fall
    // before, during and after the work. For a 4 ms edit that is 0 to 6 ms.
    std::uniform_int_distribution<long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(took * 3 / 2).count());

    int none = 0, asBefore = 0, asAfter = 0, leftovers = 0;
    std::set<std::string> seen;  // temporary files found after a kill
    for (int round = 0; round < 50; ++round) {
      std::filesystem::remove(Dir / "k.pm");
      if (old) WriteBytes(Dir / "k.pm", *old);
      const pid_t pid = StartPmtool(c.edit, Dir.Path().string());
      ASSERT_GT(pid, 0);
      // The child may have ended by itself by now. Its pid stays reserved until waitpid collects
      // it, so the kill cannot hit another process, and after the wait nothing is still writing to
      // the archive.
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      if (!Has("k.pm")) {
        EXPECT_FALSE(old) << c.what << ": the archive is gone";
        ++none;
        continue;
      }
      const Bytes now = ReadBytesOf(Dir / "k.pm");
      if (old && now == *old) {
        ++asBefore;
      } else if (old ? now == made : WithoutDates(now) == WithoutDates(made)) {
        ++asAfter;
        // The comparison of a created archive ignores the two dates, so they are checked here:
        // both must hold the same value.
        EXPECT_EQ(Le32(now, 12), Le32(now, 16));
      } else {
        ADD_FAILURE() << c.what << ", round " << round << ": an archive of " << now.size()
                      << " bytes";
      }
      bool leftOne = false;
      for (const auto& e : std::filesystem::directory_iterator(Dir.Path())) {
        const std::string name = e.path().filename().string();
        // Leftovers can stay in the directory over several rounds; insert reports a name as new
        // only once, so a round counts only if its own kill left something.
        if (!known.count(name) && seen.insert(name).second) leftOne = true;
      }
      leftovers += leftOne ? 1 : 0;
    }
    // The next edit leaves nothing of the killed ones behind.
    ASSERT_EQ(Pmtool({"add", "k.pm", "small1"}).Status, 0);
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path()))
      left.insert(e.path().filename().string());
    EXPECT_EQ(left, known) << c.what;
    std::cout << "[ kills    ] " << c.what << " ("
              << std::chrono::duration_cast<std::chrono::microseconds>(took).count() / 1000.0
              << " ms unkilled): 50 killed; " << none << " left no archive, " << asBefore
              << " the old, " << asAfter << " the new; " << leftovers
              << " left a temporary file for the next edit to remove\n";
  }
}

}  // namespace

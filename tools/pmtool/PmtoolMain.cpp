// pmtool: lists, builds, edits and checks pack archives.
#include "OutputEscaping.h"
#include "PmtoolCommands.h"

#include <unistd.h>
#include <csignal>
#include <cstring>
#include <string>

#ifndef ZOLVI_VERSION
// Fallback for a build that defines no version. The value has to be a string literal, because
// --version joins it to the neighbouring literals at compile time.
#define ZOLVI_VERSION "0"
#endif

namespace {

// main matches option names itself and does not read this text, so a new option or command has to
// be entered here as well. Backslashes are escaped once for C++: four in the source print as two.
const char Usage[] =
    "Usage: pmtool [--no-wait] COMMAND ARCHIVE [ARGUMENTS] [OPTIONS]\n"
    "Build, inspect and edit pack archives (.pm files).\n"
    "\n"
    "Commands:\n"
    "  list ARCHIVE                       one entry a line: name, size, stored size,\n"
    "                                     compressed or stored, extra text (tab separated)\n"
    "  add ARCHIVE FILE...                append files as entries named after their last\n"
    "                                     path component; creates a missing archive\n"
    "      -z, --compress                 store the entries NEON-compressed\n"
    "      -e, --extra TEXT               the entries' extra text (default empty)\n"
    "  extract ARCHIVE [NAME...]          write entries as files (all when no name given)\n"
    "      -C, --directory DIR            into DIR instead of the current directory\n"
    "      -f, --force                    replace files that are there (kept otherwise)\n"
    "  cat ARCHIVE NAME                   write one entry's bytes to standard output\n"
    "  remove ARCHIVE NAME...             take entries out and close the gaps\n"
    "  check ARCHIVE                      verify every entry decodes to its size\n"
    "\n"
    "  --no-wait                          (before the command, or with add and remove)\n"
    "                                     fail at once when another program is editing\n"
    "                                     the archive, instead of waiting for it to finish\n"
    "  -h, --help                         show this help\n"
    "  --version                          show the version\n"
    "\n"
    "Exit status: 0 on success, 1 when a command fails, 2 for a usage error.\n"
    "Progress and diagnostics go to standard error.\n"
    "\n"
    "An edit (add, remove) holds an exclusive lock on the archive file while it\n"
    "reads and rewrites it, so edits of one archive by several programs at once\n"
    "all take effect, one after the other. It writes the new archive into an\n"
    "unnamed file beside it (O_TMPFILE) and renames that over the archive once it\n"
    "is whole: a failed or killed edit leaves the archive as it was and no\n"
    "temporary file. Where the filesystem has no unnamed files, a killed edit's\n"
    "temporary file (ARCHIVE.tmp-PID-XXXXXX) is removed by the next edit.\n"
    "\n"
    "Names, extra texts and paths are printed escaped, so that each entry of list\n"
    "stays on one line and nothing reaches the terminal as a control sequence:\n"
    "a backslash as \\\\, tab as \\t, newline as \\n, carriage return as \\r, and\n"
    "any other control character or byte that is not UTF-8 as \\xNN (hex).\n";

// Hands back exit status 2 so that main can report and leave in one return statement. Messages can
// quote command-line arguments, hence the escaping before they are printed.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "pmtool: %s\nTry 'pmtool --help'.\n", EscapeForOutput(message).c_str());
  return 2;
}

using Command = int (*)(const std::string&, const PmtoolOptions&, std::FILE*);

// The two flags let main check the operand count once, after parsing, before Run is called.
struct CommandInfo {
  const char* Name;
  Command Run;
  bool TakesOperands;
  bool NeedsOperands;
};

// Looked up by exact name, so the order of the rows has no effect. extract takes operands without
// needing them, since no names means every entry.
const CommandInfo Commands[] = {
    {"list", ListCommand, false, false},      {"add", AddCommand, true, true},
    {"extract", ExtractCommand, true, false}, {"cat", CatCommand, true, true},
    {"remove", RemoveCommand, true, true},    {"check", CheckCommand, false, false},
};

}  // namespace

int main(int argc, char** argv) {
  // Standard output carries only what pmtool reports; the archive classes'
  // own console lines (compressor dots, removal details) go to stderr.
  const int toolFd = ::dup(STDOUT_FILENO);
  // The copy of descriptor 1 must be taken before dup2 below replaces it, or the original output
  // would be lost. From here on, `out` owns that copy.
  std::FILE* out = toolFd >= 0 ? ::fdopen(toolFd, "w") : nullptr;
  if (!out || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::fputs("pmtool: cannot set up standard output\n", stderr);
    return 1;
  }
  // A file size limit then shows as a failed write with a message.
  std::signal(SIGXFSZ, SIG_IGN);

  // Options of every command may come before it.
  PmtoolOptions options;
  int next = 1;
  // Leaves `next` at the command: 1 normally, 2 for "pmtool --no-wait add a.pm x". Since the
  // command is still unknown here, the option is accepted ahead of any of them.
  for (; next < argc && std::strcmp(argv[next], "--no-wait") == 0; ++next) options.NoWait = true;
  if (next >= argc) return UsageError("no command given");
  const std::string first = argv[next];
  if (first == "-h" || first == "--help" || first == "help") {
    std::fputs(Usage, out);
    return std::fflush(out) == 0 ? 0 : 1;
  }
  if (first == "--version") {
    std::fputs("pmtool " ZOLVI_VERSION "\n", out);
    // Flushing here makes a failed write, such as on a full disk, show in the exit status.
    return std::fflush(out) == 0 ? 0 : 1;
  }
  const CommandInfo* command = nullptr;
  for (const CommandInfo& c : Commands)
    if (first == c.Name) command = &c;
  if (!command) return UsageError("unknown command '" + first + "'");

  std::string archive;
  bool optionsEnded = false;
  // The options a command accepts are chosen by comparing function pointers from the table, not
  // names.
  const bool isAdd = command->Run == AddCommand;
  const bool isExtract = command->Run == ExtractCommand;
  const bool isEdit = isAdd || command->Run == RemoveCommand;
  for (int i = next + 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the following argument and moves i past it, so the loop does not parse it again. It is
    // taken even if it starts with a dash: "-e -z" sets the extra text to "-z". Null means that
    // nothing follows.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // A lone "-" is too short to be an option and counts as a plain argument, as does everything
    // after "--".
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "-h" || arg == "--help") {
        std::fputs(Usage, out);
        return std::fflush(out) == 0 ? 0 : 1;
      } else if (isEdit && arg == "--no-wait") {
        options.NoWait = true;
      } else if (isAdd && (arg == "-z" || arg == "--compress")) {
        options.Compress = true;
      } else if (isAdd && (arg == "-e" || arg == "--extra")) {
        const char* v = value();
        if (!v) return UsageError("--extra needs a text");
        options.Extra = v;
      } else if (isAdd && arg.rfind("--extra=", 0) == 0) {
        // 8 is the length of "--extra=". Nothing after the equals sign gives an empty text, not an
        // error.
        options.Extra = arg.substr(8);
      } else if (isExtract && (arg == "-C" || arg == "--directory")) {
        const char* v = value();
        if (!v) return UsageError(arg + " needs a directory");
        options.Directory = v;
      } else if (isExtract && arg.rfind("--directory=", 0) == 0) {
        options.Directory = arg.substr(12);
      } else if (isExtract && (arg == "-f" || arg == "--force")) {
        options.Force = true;
      } else {
        // An option that belongs to another command also ends here, for example -z with list,
        // because each branch above tests the command first.
        return UsageError("unknown option '" + arg + "' for " + command->Name);
      }
    } else if (archive.empty()) {
      archive = arg;
    } else {
      // Options may stand between operands: "add a.pm x -z y" gives the archive a.pm and the
      // operands x and y, with -z applying to both.
      options.Operands.push_back(arg);
    }
  }
  if (archive.empty()) return UsageError(std::string(command->Name) + " needs an archive");
  if (!command->TakesOperands && !options.Operands.empty())
    return UsageError(std::string(command->Name) + " takes only the archive");
  // Only the presence of operands is tested, not their number, so cat with two names still reaches
  // its command.
  if (command->NeedsOperands && options.Operands.empty())
    return UsageError(std::string(command->Name) + " needs " +
                      (isAdd ? "files to add" : "an entry name"));

  const int status = command->Run(archive, options, out);
  // Pushes out the archive classes' buffered lines, which go to standard error, ahead of the
  // message that may follow.
  std::fflush(stdout);
  // Closing writes what is still buffered, so a late write error surfaces here. fclose stands
  // first in the condition so that it runs whatever the status; a command that already failed
  // keeps its own status and gets no second message.
  if (std::fclose(out) != 0 && status == 0) {
    std::fputs("pmtool: cannot write standard output\n", stderr);
    return 1;
  }
  return status;
}

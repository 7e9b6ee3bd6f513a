#include "PmtoolCommands.h"

#include "EntryNames.h"
#include "OutputEscaping.h"
#include "archive/PackArchive.h"
#include "base/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <set>

namespace {

// Every message names things from the archive or the command line; it goes
// out escaped, so none of them can break the line or drive the terminal.
void Complain(const std::string& message) {
  std::fprintf(stderr, "pmtool: %s\n", EscapeForOutput(message).c_str());
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Why an existing archive would not open.
std::string WhyNotOpened(const std::string& archive) {
  struct stat st {};
  if (::stat(archive.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "is a directory";
  if (::access(archive.c_str(), R_OK) != 0) return std::strerror(errno);
  return "not a pack archive, or its directory is damaged";
}

// Why an edit failed, from the archive's own account of it.
std::string WhyEditFailed(int error) {
  if (error == EBADMSG) return "it no longer reads as a pack archive";
  return error ? std::strerror(error) : "for a reason not known";
}

void SayBusy(const std::string& archive) {
  Complain(archive + " is being edited by another program; try again, or leave out --no-wait");
}

// Whether pmtool's own progress line ("pmtool: adding FILE") is open.
bool ProgressLineOpen = false;

void EndProgressLine() {
  std::fflush(stdout);  // the compressor's dots
  if (ProgressLineOpen) std::fputc('\n', stderr);
  ProgressLineOpen = false;
}

// Said when an edit has to wait for another program's edit to end.
void SayWaiting(const char* archive) {
  EndProgressLine();
  Complain(std::string("waiting for another program to finish editing ") + archive);
  std::fflush(stderr);
}

// Opens an archive for the commands that only work on an existing one.
bool OpenExisting(CPackArchive& pack, const std::string& archive) {
  if (!Exists(archive)) {
    Complain(archive + ": no such archive (pmtool add creates one)");
    return false;
  }
  if (!pack.Open(archive.c_str(), PackMissing::Fail)) {
    Complain(archive + ": " + WhyNotOpened(archive));
    return false;
  }
  return true;
}

// For add, a missing archive opens empty and is created whole, with its
// first entry, by the first AddFile: a killed add leaves no empty archive.
bool OpenForEditing(CPackArchive& pack, const std::string& archive, const PmtoolOptions& options,
                    PackMissing missing) {
  if (!pack.Open(archive.c_str(), missing)) {
    Complain(archive + ": " + (Exists(archive) ? WhyNotOpened(archive) : "no such archive"));
    return false;
  }
  if (pack.IsReadOnly()) {
    Complain(archive + ": the archive can be read but not written; check its permissions");
    return false;
  }
  pack.SetEditWaiting(options.NoWait ? 0 : 1, SayWaiting);
  return true;
}

const char* KindOf(int flags) {
  if (flags & 2) return "stored";
  if (flags & 1) return "compressed";
  return "unknown";
}

// The temporary files of extract, in the target directory.
std::string ExtractPrefix(const std::string& directory) { return directory + "/.pmtool-"; }

// Writes the bytes to DIR/NAME through a new file that takes the name only
// once it is whole, so a killed extract leaves no half written file. What is
// there already is kept (false, errno EEXIST), unless `replace`: then it is
// replaced, never written through (nor a link planted there followed).
bool WriteFileIn(const std::string& directory, const std::string& name, const std::uint8_t* data,
                 std::size_t length, bool replace) {
  const auto write = [&](std::FILE* out) { return std::fwrite(data, 1, length, out) == length; };
  const std::string path = directory + "/" + name;
  errno = 0;
  if (replace) return WriteReplacement(path, AsNewFile, write, ExtractPrefix(directory)) != nullptr;
  return CreateWhole(path, 0666, write, ExtractPrefix(directory)) != nullptr;
}

// Why `file` cannot be added, or empty when it can be read as a file.
std::string WhyNotAddable(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    return errno == ENOENT ? "no such file" : std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (::access(file.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

int ListCommand(const std::string& archive, const PmtoolOptions&, std::FILE* out) {
  CPackArchive pack;
  if (!OpenExisting(pack, archive)) return 1;
  const CPackEntryList& entries = *pack.GetEntries();
  for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
    const PackEntry& e = *entries.At(static_cast<int>(i));
    std::fprintf(out, "%s\t%d\t%d\t%s\t%s\n", EscapeForOutput(e.Name).c_str(), e.Size, e.StoredSize,
                 KindOf(e.Flags), EscapeForOutput(e.Extra).c_str());
  }
  return 0;
}

int AddCommand(const std::string& archive, const PmtoolOptions& options, std::FILE*) {
  // Every file is checked first, so a bad name neither creates an archive
  // nor leaves it half added to.
  for (const std::string& file : options.Operands) {
    const std::string why = WhyNotAddable(file);
    if (!why.empty()) {
      Complain("cannot add " + file + ": " + why + " (nothing added)");
      return 1;
    }
  }
  CPackArchive pack;
  if (!OpenForEditing(pack, archive, options, PackMissing::CreateOnFirstAdd)) return 1;
  for (const std::string& file : options.Operands) {
    const std::string name = EntryNameForPath(file);
    if (pack.FindEntry(name.c_str()) >= 0)
      Complain(std::string("warning: ") + archive + " already holds " + name +
               "; the new entry stays hidden behind it (remove the old one first)");
    std::fprintf(stderr, "pmtool: adding %s%s", EscapeForOutput(file).c_str(),
                 options.Compress ? " " : "");
    std::fflush(stderr);
    ProgressLineOpen = true;
    const int added = pack.AddFile(file.c_str(), options.Extra.c_str(), options.Compress ? 1 : 0);
    EndProgressLine();
    if (!added) {
      const int why = pack.GetLastError();
      if (why == EWOULDBLOCK)
        SayBusy(archive);
      else if (!Exists(archive))
        Complain("cannot add " + file + ": cannot create " + archive + " (" + WhyEditFailed(why) +
                 ")");
      else
        Complain("cannot add " + file + ": " + archive + " could not be rewritten (" +
                 WhyEditFailed(why) + "); it is unchanged");
      return 1;
    }
  }
  return 0;
}

int ExtractCommand(const std::string& archive, const PmtoolOptions& options, std::FILE*) {
  CPackArchive pack;
  if (!OpenExisting(pack, archive)) return 1;
  struct stat st {};
  if (::stat(options.Directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Complain(options.Directory + ": no such directory");
    return 1;
  }
  // Files an extract that was killed on the way left behind.
  RemoveDeadTemporaries(ExtractPrefix(options.Directory));
  std::vector<std::string> names = options.Operands;
  if (names.empty()) {
    std::set<std::string> seen;
    const CPackEntryList& entries = *pack.GetEntries();
    for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
      const std::string& name = entries.At(static_cast<int>(i))->Name;
      if (seen.insert(name).second)
        names.push_back(name);
      else
        Complain(std::string("warning: skipping a second entry named ") + name +
                 " (only the first is ever read)");
    }
  }
  int status = 0;
  for (const std::string& name : names) {
    if (!IsSafeEntryName(name)) {
      Complain(std::string("refusing to extract \"") + name +
               "\": not a plain file name (it could write outside " + options.Directory + ")");
      status = 1;
      continue;
    }
    if (pack.FindEntry(name.c_str()) < 0) {
      Complain(archive + " has no entry " + name);
      status = 1;
      continue;
    }
    const ByteBuffer data = pack.Extract(name.c_str());
    if (!data) {
      Complain(archive + ": entry " + name + " is damaged (cannot read or decode it)");
      status = 1;
      continue;
    }
    if (!WriteFileIn(options.Directory, name, data.get(),
                     static_cast<std::size_t>(pack.GetEntrySize(name.c_str())), options.Force)) {
      const int why = errno;
      if (why == EEXIST)
        Complain("not extracting " + name + ": " + options.Directory + "/" + name +
                 " is there already (--force replaces it)");
      else
        Complain("cannot write " + name + " in " + options.Directory +
                 (why != 0 ? std::string(": ") + std::strerror(why) : std::string()));
      status = 1;
    }
  }
  return status;
}

int CatCommand(const std::string& archive, const PmtoolOptions& options, std::FILE* out) {
  if (options.Operands.size() != 1) {
    std::fputs("pmtool: cat takes one entry name\nTry 'pmtool --help'.\n", stderr);
    return 2;
  }
  CPackArchive pack;
  if (!OpenExisting(pack, archive)) return 1;
  const std::string& name = options.Operands[0];
  if (pack.FindEntry(name.c_str()) < 0) {
    Complain(archive + " has no entry " + name);
    return 1;
  }
  const ByteBuffer data = pack.Extract(name.c_str());
  if (!data) {
    Complain(archive + ": entry " + name + " is damaged (cannot read or decode it)");
    return 1;
  }
  const auto size = static_cast<std::size_t>(pack.GetEntrySize(name.c_str()));
  if (std::fwrite(data.get(), 1, size, out) != size || std::fflush(out) != 0) {
    Complain(std::string("cannot write ") + name + " to standard output");
    return 1;
  }
  return 0;
}

int RemoveCommand(const std::string& archive, const PmtoolOptions& options, std::FILE*) {
  CPackArchive pack;
  if (!Exists(archive)) {
    Complain(archive + ": no such archive");
    return 1;
  }
  if (!OpenForEditing(pack, archive, options, PackMissing::Fail)) return 1;
  // Like rm: a name that is not there is reported and the others still go.
  // Each name is looked up in the directory as it stands under the lock.
  int status = 0;
  for (const std::string& name : options.Operands) {
    const int removed = pack.RemoveEntry(name.c_str());
    std::fflush(stdout);
    if (removed) continue;
    const int why = pack.GetLastError();
    if (why == ENOENT) {
      Complain(archive + " has no entry " + name);
      status = 1;
      continue;
    }
    if (why == EWOULDBLOCK)
      SayBusy(archive);
    else
      Complain(std::string("cannot remove ") + name + ": " + archive + " could not be rewritten (" +
               WhyEditFailed(why) + "); it is unchanged");
    return 1;
  }
  return status;
}

int CheckCommand(const std::string& archive, const PmtoolOptions&, std::FILE* out) {
  CPackArchive pack;
  if (!OpenExisting(pack, archive)) return 1;
  const CPackEntryList& entries = *pack.GetEntries();
  std::uint32_t damaged = 0;
  for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
    const PackEntry& e = *entries.At(static_cast<int>(i));
    const bool ok = pack.ExtractAt(static_cast<int>(i)) != nullptr;
    if (!ok) ++damaged;
    std::fprintf(out, "%s\t%s\n", ok ? "ok" : "DAMAGED", EscapeForOutput(e.Name).c_str());
  }
  if (damaged) {
    std::fprintf(stderr, "pmtool: %s: %u of %u entries do not decode to their size\n",
                 EscapeForOutput(archive).c_str(), damaged, entries.GetCount());
    return 1;
  }
  std::fprintf(out, "%s: %u entries, all decode to their size\n", EscapeForOutput(archive).c_str(),
               entries.GetCount());
  return 0;
}

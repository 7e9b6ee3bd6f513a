#pragma once
// A pack archive: one file of named entries, each stored as is or as a NEON
// stream. The directory is read once by Open and searched in memory.
//
// Open takes the file in update mode and creates an empty archive when it is
// missing (written whole before it takes the name, so that a kill never
// leaves a 0-byte or half written file). A file that can be read
// but not written opens read-only: reading works, the editing operations
// return 0 and change nothing.
//
// Editing never loses what the archive held: AddFile and RemoveEntryAt build
// the new archive in a new file beside it and rename that over the archive
// only once it is written whole; on any failure they return 0 and the
// archive file keeps its bytes. A killed edit leaves no temporary file (the
// new file has no name until it is complete); on filesystems where it must
// have one, the next edit removes what a killed editor left.
//
// Two programs may edit one archive at once: each edit holds an exclusive
// lock on the archive file for its whole read-modify-write, and re-reads the
// directory under it, so that it never writes back a directory that another
// edit has changed meanwhile. A second editor waits for the first (or, with
// SetEditWaiting(0), fails at once). Readers take no lock: the file they
// have open is never changed in place.
//
// One thread only: every operation seeks the one file position it shares.
#include "archive/ByteBuffer.h"
#include "archive/PackEntryList.h"
#include "archive/PackFormat.h"
#include "base/FileHandle.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

class CReplaceLock;

// What Open does with a path that names nothing.
enum class PackMissing {
  Create,            // creates an empty archive file (64 bytes), as the show does
  Fail,              // returns 0
  CreateOnFirstAdd,  // opens on an empty directory; the first AddFile creates the
                     // file, already holding its entry (nothing is on disk before)
};

class CPackArchive {
 public:
  constexpr CPackArchive() = default;
  ~CPackArchive();
  CPackArchive(const CPackArchive&) = delete;
  CPackArchive& operator=(const CPackArchive&) = delete;

  // 1 when the archive is open (found and valid, or newly created, or with
  // CreateOnFirstAdd missing and so open on an empty directory). 0 for a
  // file that cannot be opened or created, or that is not a whole archive
  // (short header, wrong magic or version, a directory that cannot be read
  // whole); the object is closed then. Should another program create the
  // archive while Open creates it, Open opens theirs.
  int Open(const char* path, PackMissing missing = PackMissing::Create);
  int Close();  // always 1; harmless on a closed archive

  // The entry's Size bytes in a new buffer (empty, not null, for size 0).
  // Null when there is no such entry or its data cannot be read and decoded
  // whole to exactly Size bytes.
  ByteBuffer Extract(const char* name);
  // The same for the entry at `index` in directory order (also reaches
  // entries hidden behind an earlier one of the same name).
  ByteBuffer ExtractAt(int index);
  std::int32_t GetEntrySize(const char* name) const;  // Size, or -1
  int FindEntry(const char* name) const;              // first match, or -1

  // The editing operations lock the archive, re-read its directory (another
  // program may have changed it since Open) and work on what is there now;
  // the in-memory directory is then the one on disk.
  //
  // Appends the file as an entry named after its last path component ('/'
  // or '\' separated), stored or NEON-compressed. 1 when added; 0 when the
  // source cannot be read or the archive cannot be written.
  int AddFile(const char* path, const char* extra, int compress);
  // The first entry of that name as the directory stands under the lock.
  int RemoveEntry(const char* name);  // 1 removed, 0 no such entry or failure
  // Prints "Offset: ", "Filesize: " and "fh.Entrysize: " lines, closes the
  // gap in the file. 1 removed, 0 bad index or failure. The index is one of
  // the directory the caller has seen: when another program's edit has put
  // a different entry there, nothing is removed (0, ESTALE).
  int RemoveEntryAt(int index);
  int WriteHeader();  // header with the current count at offset 0; 1 or 0

  // Whether an edit waits while another program edits the archive (1, the
  // default) or fails at once (0; GetLastError() is then EWOULDBLOCK).
  // `notice`, when given, is called with the archive's path just before an
  // edit starts to wait.
  void SetEditWaiting(int wait, void (*notice)(const char* path) = nullptr) {
    WaitForEditors = wait;
    WaitNotice = notice;
  }
  // Why the last operation that returned 0 failed, as an errno value:
  // EWOULDBLOCK another program is editing and waiting is off, ENOENT no
  // such entry (RemoveEntry), ESTALE the entry at that index is no longer
  // the one the caller saw (RemoveEntryAt after another program's edit),
  // EBADMSG the file is no longer a readable archive, anything else the
  // system's reason for a failed read or write. 0 after a success.
  int GetLastError() const { return LastError; }

  int IsOpen() const { return Entries != nullptr; }
  int IsReadOnly() const { return ReadOnly; }
  int WasCreated() const { return Created; }
  const char* GetFileName() const { return FileName.get(); }
  const PackHeader& GetHeader() const { return Header; }
  const CPackEntryList* GetEntries() const { return Entries.get(); }

 private:
  // Reads the header and directory of `file`; 1, or 0 when it is not a
  // whole archive. `recordsEnd` is where the last record ends.
  static int ReadDirectory(std::FILE* file, PackHeader& header, CPackEntryList& entries,
                           std::int64_t& recordsEnd);
  // Takes the edit lock and brings the directory up to date with the file
  // that the path names now (which becomes `File`); 1, or 0 with LastError.
  int BeginEdit(CReplaceLock& lock);
  int RemoveLocked(int index);
  // Creates the missing archive file whole with `write` (Unwritten only).
  int CreateWithContents(const PackHeader& header, const std::function<bool(std::FILE*)>& write);
  int Fail(int error) {
    LastError = error;
    return 0;
  }
  std::int64_t FileSize() const;
  ByteBuffer ReadBytes(std::int64_t position, std::int32_t length);
  // Writes a whole new archive with `write` into a temporary file beside
  // this one and renames it over the archive, which it then keeps open.
  bool ReplaceFile(const std::function<bool(std::FILE*)>& write);

  std::unique_ptr<CPackEntryList> Entries;
  std::unique_ptr<char[]> FileName;
  FileHandle File;
  int Created = 0;
  PackHeader Header{};
  int ReadOnly = 0;
  std::int64_t RecordsEnd = 0;  // bytes behind it belong to no entry
  int Unwritten = 0;  // open on a path that names nothing yet (PackMissing::CreateOnFirstAdd)
  int WaitForEditors = 1;
  void (*WaitNotice)(const char* path) = nullptr;
  int LastError = 0;
};

// The entry name AddFile gives a path: its part after the last '/' or '\'.
std::string EntryNameForPath(const std::string& path);

// The show's one archive.
extern CPackArchive ThePack;

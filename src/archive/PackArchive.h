#pragma once
// A pack archive: one file of named entries, each stored as is or as a NEON
// stream. The directory is read once by Open and searched in memory.
//
// Open takes the file in update mode and creates an empty archive when it is
// missing. A file that can be read but not written opens read-only: reading
// works, the editing operations return 0 and change nothing.
//
// Editing never loses what the archive held: AddFile and RemoveEntryAt build
// the new archive in a temporary file beside it and rename that over the
// archive only once it is written whole; on any failure they return 0 and
// the archive file keeps its bytes.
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

class CPackArchive {
 public:
  constexpr CPackArchive() = default;
  ~CPackArchive();
  CPackArchive(const CPackArchive&) = delete;
  CPackArchive& operator=(const CPackArchive&) = delete;

  // 1 when the archive is open (found and valid, or newly created). 0 for a
  // file that cannot be opened or created, or that is not a whole archive
  // (short header, wrong magic or version, a directory that cannot be read
  // whole); the object is closed then.
  int Open(const char* path);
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

  // Appends the file as an entry named after its last path component ('/'
  // or '\' separated), stored or NEON-compressed. 1 when added; 0 when the
  // source cannot be read or the archive cannot be written.
  int AddFile(const char* path, const char* extra, int compress);
  int RemoveEntry(const char* name);  // 1 removed, 0 no such entry or failure
  // Prints "Offset: ", "Filesize: " and "fh.Entrysize: " lines, closes the
  // gap in the file. 1 removed, 0 bad index or failure.
  int RemoveEntryAt(int index);
  int WriteHeader();  // header with the current count at offset 0; 1 or 0

  int IsOpen() const { return File != nullptr; }
  int IsReadOnly() const { return ReadOnly; }
  int WasCreated() const { return Created; }
  const char* GetFileName() const { return FileName.get(); }
  const PackHeader& GetHeader() const { return Header; }
  const CPackEntryList* GetEntries() const { return Entries.get(); }

 private:
  int ReadDirectory();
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
};

// The entry name AddFile gives a path: its part after the last '/' or '\'.
std::string EntryNameForPath(const std::string& path);

// The show's one archive.
extern CPackArchive ThePack;

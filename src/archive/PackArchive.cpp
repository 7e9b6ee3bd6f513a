/*
 * Opens a pack archive, loads its directory into memory and returns the bytes of its entries. Open
 * chooses between updating, reading only and creating, and ReadDirectory turns the records on disk
 * into Entries, keeping each record's offset. Extract looks a name up there, and ExtractAt works
 * out from the offset where the data lies, then reads it as is or expands it. Lookups need only
 * Entries, but reading data also needs File, which stays null while the archive is Unwritten.
 */
#include "archive/PackArchive.h"

#include "archive/NeonCodec.h"
#include "base/FileOperations.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

CPackArchive ThePack;

CPackArchive::~CPackArchive() { Close(); }

// Null Entries is what marks the archive as closed. LastError and Created survive, so Open can
// close a failed attempt and still report why; it resets both itself.
int CPackArchive::Close() {
  File.reset();
  Entries.reset();
  FileName.reset();
  ReadOnly = 0;
  Unwritten = 0;
  return 1;
}

namespace {

PackHeader NewPackHeader() {
  PackHeader header{};
  std::memcpy(header.Magic, PackMagic, 8);
  header.Version = PackVersion;
  header.EntryCount = 0;
  header.Date = header.Date2 = TodayStamp();
  return header;
}

}  // namespace

// Closes first, even when the path is then refused. The path must not be this object's own
// GetFileName(), because Close frees that buffer before the path is read.
int CPackArchive::Open(const char* path, PackMissing missing) {
  Close();
  Created = 0;
  LastError = 0;
  if (!path) return Fail(EINVAL);
  const std::size_t length = std::strlen(path);
  // Another program may create the archive between our look and our
  // create; the create then fails and the next round opens theirs.
  for (int round = 0; round < 8; ++round) {
    FileHandle file = OpenRegularForUpdate(path);
    int readOnly = 0;
    // Only ENOENT means missing. After any other failure reading alone is tried, so a file without
    // write permission still opens.
    if (!file && errno != ENOENT) {
      file = OpenRegularForReading(path);
      if (!file) return Fail(errno);
      readOnly = 1;
    }
    // Set before the file is read or created, since CreateWithContents takes the path from
    // FileName.
    FileName = std::make_unique<char[]>(length + 1);
    std::memcpy(FileName.get(), path, length + 1);
    Entries = std::make_unique<CPackEntryList>();
    if (file) {
      if (!ReadDirectory(file.get(), Header, *Entries, RecordsEnd)) {
        Close();
        return Fail(EBADMSG);
      }
      File = std::move(file);
      ReadOnly = readOnly;
      return 1;
    }
    // Only a file that does not exist is created: nothing is ever truncated.
    if (missing == PackMissing::Fail) {
      Close();
      return Fail(ENOENT);
    }
    Unwritten = 1;
    Header = NewPackHeader();
    RecordsEnd = PackHeaderBytes;
    if (missing == PackMissing::CreateOnFirstAdd) return 1;
    const PackHeader header = Header;
    if (CreateWithContents(header, [&](std::FILE* out) {
          std::uint8_t raw[PackHeaderBytes];
          EncodePackHeader(header, raw);
          return std::fwrite(raw, 1, sizeof raw, out) == sizeof raw;
        }))
      return 1;
    const int why = LastError;
    Close();
    // Only EEXIST is worth another round; Close has cleared Unwritten, so that round starts
    // afresh.
    if (why != EEXIST) return Fail(why);
  }
  return Fail(EEXIST);
}

std::int64_t CPackArchive::FileSize() const { return FileLength(File.get()); }

int CPackArchive::ReadDirectory(std::FILE* file, PackHeader& header, CPackEntryList& entries,
                                std::int64_t& recordsEnd) {
  std::uint8_t raw[PackHeaderBytes];
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(raw, 1, sizeof raw, file) != sizeof raw)
    return 0;
  header = DecodePackHeader(raw);
  if (std::memcmp(header.Magic, PackMagic, 8) != 0 || header.Version != PackVersion) return 0;

  // Every record must lie whole inside the file, so a damaged count or size
  // can neither run past it nor make us allocate more than it holds.
  const std::int64_t fileSize = FileLength(file);
  std::int64_t position = PackHeaderBytes;
  // On failure the header and the entries read so far stay in the caller's objects, so the caller
  // must discard them.
  for (std::uint32_t i = 0; i < header.EntryCount; ++i) {
    std::uint8_t rawEntry[PackEntryHeaderBytes];
    // The second test keeps the position within 32 bits, as PackEntry::Offset holds it in that
    // width.
    if (position + PackEntryHeaderBytes > fileSize ||
        position > std::numeric_limits<std::int32_t>::max())
      return 0;
    if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0 ||
        std::fread(rawEntry, 1, sizeof rawEntry, file) != sizeof rawEntry)
      return 0;
    const PackEntryHeader eh = DecodeEntryHeader(rawEntry);
    // What remains for the two names, computed in 64 bits so that extreme sizes cannot overflow.
    // It must be at least 2, one terminator each; with StoredSize not negative, this also makes
    // Entrysize positive, so the loop always moves forward.
    const std::int64_t areaLength =
        std::int64_t{eh.Entrysize} - eh.StoredSize - PackEntryHeaderBytes;
    if (eh.StoredSize < 0 || eh.Size < 0 || areaLength < 2 || position + eh.Entrysize > fileSize)
      return 0;
    // The names: two zero-terminated strings at the start of the area.
    const auto areaBytes = static_cast<std::size_t>(areaLength);
    const ByteBuffer area = AllocateBytes(areaBytes);
    if (!area || std::fread(area.get(), 1, areaBytes, file) != areaBytes) return 0;
    const char* names = reinterpret_cast<const char*>(area.get());
    const char* nameEnd = static_cast<const char*>(std::memchr(names, 0, areaBytes));
    if (!nameEnd) return 0;
    // For "a.txt" with an empty extra the area is 7 bytes: the name ends at 5, the extra starts at
    // 6 and ends there. In an area of 6 bytes the second search would cover 0 bytes, find nothing
    // and reject the record.
    const std::size_t extraStart = static_cast<std::size_t>(nameEnd - names) + 1;
    const char* extraEnd =
        static_cast<const char*>(std::memchr(names + extraStart, 0, areaBytes - extraStart));
    if (!extraEnd) return 0;

    PackEntry entry;
    entry.Name.assign(names, nameEnd);
    entry.Extra.assign(names + extraStart, extraEnd);
    entry.StoredSize = eh.StoredSize;
    entry.Size = eh.Size;
    entry.Offset = static_cast<std::int32_t>(position);
    entry.Date = eh.Date;
    entry.Flags = eh.Flags;
    entries.Append(entry);
    position += eh.Entrysize;
  }
  // May lie before the end of the file: bytes behind the last record are accepted.
  recordsEnd = position;
  return 1;
}

int CPackArchive::FindEntry(const char* name) const {
  if (!Entries || !name) return -1;
  // Exact, case-sensitive comparison; among duplicates the first wins, for Extract and
  // GetEntrySize alike.
  for (std::uint32_t i = 0; i < Entries->GetCount(); ++i)
    if (Entries->At(static_cast<int>(i))->Name == name) return static_cast<int>(i);
  return -1;
}

std::int32_t CPackArchive::GetEntrySize(const char* name) const {
  const int index = FindEntry(name);
  return index < 0 ? -1 : Entries->At(index)->Size;
}

ByteBuffer CPackArchive::ReadBytes(std::int64_t position, std::int32_t length) {
  // Checked before allocating, so a wrong length cannot request more memory than the file has
  // bytes.
  if (length < 0 || position < 0 || position + length > FileSize()) return nullptr;
  ByteBuffer buffer = AllocateBytes(static_cast<std::size_t>(length));
  if (!buffer || std::fseek(File.get(), static_cast<long>(position), SEEK_SET) != 0 ||
      std::fread(buffer.get(), 1, static_cast<std::size_t>(length), File.get()) !=
          static_cast<std::size_t>(length))
    return nullptr;
  return buffer;
}

ByteBuffer CPackArchive::Extract(const char* name) {
  const int index = FindEntry(name);
  return index < 0 ? nullptr : ExtractAt(index);
}

ByteBuffer CPackArchive::ExtractAt(int index) {
  const PackEntry* entry = Entries ? Entries->At(index) : nullptr;
  if (!entry || !File) return nullptr;
  const PackEntry& e = *entry;
  // The data follows the extra's terminator directly: a 5-character name and an empty extra put it
  // 7 bytes behind the entry header.
  const std::int64_t data = std::int64_t{e.Offset} + PackEntryHeaderBytes +
                            static_cast<std::int64_t>(e.Name.size()) + 1 +
                            static_cast<std::int64_t>(e.Extra.size()) + 1;
  // Tested first, so an entry with both flags is read as stored; one with neither yields null.
  if (e.Flags & PackFlagStored) {
    // The data is the record's own StoredSize bytes; never read beyond them.
    if (e.Size > e.StoredSize) return nullptr;
    return ReadBytes(data, e.Size);
  }
  if (e.Flags & PackFlagNeon) {
    ByteBuffer stored = ReadBytes(data, e.StoredSize);
    if (!stored) return nullptr;
    int expanded = -1;
    ByteBuffer out = NeonDecompress(stored.get(), e.StoredSize, expanded);
    // Callers take the length from GetEntrySize, so the two must agree.
    if (!out || expanded != e.Size) return nullptr;
    return out;
  }
  return nullptr;
}

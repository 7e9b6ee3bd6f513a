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

int CPackArchive::Close() {
  File.reset();
  Entries.reset();
  FileName.reset();
  ReadOnly = 0;
  return 1;
}

int CPackArchive::Open(const char* path) {
  if (!path) return 0;
  Close();
  Created = 0;
  // Only a regular file: a pipe or a device would block the reads or never
  // end, and is refused without being waited on.
  FileHandle file = OpenRegularForUpdate(path);
  if (!file && errno == ENOENT) {
    // Only a file that does not exist is created: nothing is ever truncated.
    file = CreateExclusive(path);
    Created = file ? 1 : 0;
  }
  if (!file && !Created) {
    file = OpenRegularForReading(path);
    ReadOnly = file ? 1 : 0;
  }
  if (!file) return 0;

  File = std::move(file);
  Entries = std::make_unique<CPackEntryList>();
  const std::size_t length = std::strlen(path);
  FileName = std::make_unique<char[]>(length + 1);
  std::memcpy(FileName.get(), path, length + 1);

  if (Created) {
    Header = PackHeader{};
    std::memcpy(Header.Magic, PackMagic, 8);
    Header.Version = PackVersion;
    Header.EntryCount = 0;
    Header.Date = Header.Date2 = TodayStamp();
    if (!WriteHeader()) {
      Close();
      std::remove(path);
      return 0;
    }
    return 1;
  }
  if (!ReadDirectory()) {
    Close();
    return 0;
  }
  return 1;
}

std::int64_t CPackArchive::FileSize() const { return FileLength(File.get()); }

int CPackArchive::ReadDirectory() {
  std::uint8_t raw[PackHeaderBytes];
  if (std::fseek(File.get(), 0, SEEK_SET) != 0 ||
      std::fread(raw, 1, sizeof raw, File.get()) != sizeof raw)
    return 0;
  Header = DecodePackHeader(raw);
  if (std::memcmp(Header.Magic, PackMagic, 8) != 0 || Header.Version != PackVersion) return 0;

  // Every record must lie whole inside the file, so a damaged count or size
  // can neither run past it nor make us allocate more than it holds.
  const std::int64_t fileSize = FileSize();
  std::int64_t position = PackHeaderBytes;
  for (std::uint32_t i = 0; i < Header.EntryCount; ++i) {
    std::uint8_t rawEntry[PackEntryHeaderBytes];
    if (position + PackEntryHeaderBytes > fileSize ||
        position > std::numeric_limits<std::int32_t>::max())
      return 0;
    if (std::fseek(File.get(), static_cast<long>(position), SEEK_SET) != 0 ||
        std::fread(rawEntry, 1, sizeof rawEntry, File.get()) != sizeof rawEntry)
      return 0;
    const PackEntryHeader eh = DecodeEntryHeader(rawEntry);
    const std::int64_t areaLength =
        std::int64_t{eh.Entrysize} - eh.StoredSize - PackEntryHeaderBytes;
    if (eh.StoredSize < 0 || eh.Size < 0 || areaLength < 2 || position + eh.Entrysize > fileSize)
      return 0;
    // The names: two zero-terminated strings at the start of the area.
    const auto areaBytes = static_cast<std::size_t>(areaLength);
    const ByteBuffer area = AllocateBytes(areaBytes);
    if (!area || std::fread(area.get(), 1, areaBytes, File.get()) != areaBytes) return 0;
    const char* names = reinterpret_cast<const char*>(area.get());
    const char* nameEnd = static_cast<const char*>(std::memchr(names, 0, areaBytes));
    if (!nameEnd) return 0;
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
    Entries->Append(entry);
    position += eh.Entrysize;
  }
  return 1;
}

int CPackArchive::FindEntry(const char* name) const {
  if (!Entries || !name) return -1;
  for (std::uint32_t i = 0; i < Entries->GetCount(); ++i)
    if (Entries->At(static_cast<int>(i))->Name == name) return static_cast<int>(i);
  return -1;
}

std::int32_t CPackArchive::GetEntrySize(const char* name) const {
  const int index = FindEntry(name);
  return index < 0 ? -1 : Entries->At(index)->Size;
}

ByteBuffer CPackArchive::ReadBytes(std::int64_t position, std::int32_t length) {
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
  const std::int64_t data = std::int64_t{e.Offset} + PackEntryHeaderBytes +
                            static_cast<std::int64_t>(e.Name.size()) + 1 +
                            static_cast<std::int64_t>(e.Extra.size()) + 1;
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

int CPackArchive::WriteHeader() {
  if (!File || ReadOnly) return 0;
  Header.EntryCount = Entries->GetCount();
  std::uint8_t raw[PackHeaderBytes];
  EncodePackHeader(Header, raw);
  return std::fseek(File.get(), 0, SEEK_SET) == 0 &&
                 std::fwrite(raw, 1, sizeof raw, File.get()) == sizeof raw &&
                 std::fflush(File.get()) == 0
             ? 1
             : 0;
}

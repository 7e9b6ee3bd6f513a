// The writing side of CPackArchive: adding and removing entries.
#include "archive/NeonCodec.h"
#include "archive/PackArchive.h"
#include "base/FileOperations.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace {

constexpr std::size_t CopyBlock = 65536;

bool WriteAll(std::FILE* to, const void* data, std::size_t length) {
  return std::fwrite(data, 1, length, to) == length;
}

// Copies `length` bytes from `position` of `from` to the current end of `to`.
bool CopyRange(std::FILE* from, std::int64_t position, std::int64_t length, std::FILE* to,
               std::uint8_t* block) {
  if (std::fseek(from, static_cast<long>(position), SEEK_SET) != 0) return false;
  while (length > 0) {
    const std::size_t want =
        length < std::int64_t{CopyBlock} ? static_cast<std::size_t>(length) : CopyBlock;
    if (std::fread(block, 1, want, from) != want || !WriteAll(to, block, want)) return false;
    length -= static_cast<std::int64_t>(want);
  }
  return true;
}

bool WriteRecordStart(std::FILE* to, const PackEntryHeader& eh, const std::string& name,
                      const std::string& extra) {
  std::uint8_t raw[PackEntryHeaderBytes];
  EncodeEntryHeader(eh, raw);
  return WriteAll(to, raw, sizeof raw) && WriteAll(to, name.c_str(), name.size() + 1) &&
         WriteAll(to, extra.c_str(), extra.size() + 1);
}

bool WriteHeaderTo(std::FILE* to, const PackHeader& header) {
  std::uint8_t raw[PackHeaderBytes];
  EncodePackHeader(header, raw);
  return WriteAll(to, raw, sizeof raw);
}

}  // namespace

std::string EntryNameForPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool CPackArchive::ReplaceFile(const std::function<bool(std::FILE*)>& write) {
  const int permissions = FilePermissions(File.get());
  if (permissions < 0) return false;
  // A link to the archive stays a link: the file it names is replaced.
  FileHandle replaced =
      WriteReplacement(ResolvedPath(FileName.get()), static_cast<unsigned>(permissions), write);
  if (!replaced) return false;
  File = std::move(replaced);
  return true;
}

int CPackArchive::AddFile(const char* path, const char* extra, int compress) {
  if (!File || ReadOnly || !path) return 0;
  const std::string name = EntryNameForPath(path);
  const std::string extraText = extra ? extra : "";

  const FileHandle source = OpenRegularForReading(path);
  const std::int64_t sourceSize = FileLength(source.get());
  constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
  if (!source || sourceSize < 0 || sourceSize > Largest) return 0;

  PackEntryHeader eh{};
  eh.Size = static_cast<std::int32_t>(sourceSize);
  ByteBuffer stream;
  if (compress) {
    ByteBuffer whole = AllocateBytes(static_cast<std::size_t>(eh.Size));
    if (!whole || std::fread(whole.get(), 1, static_cast<std::size_t>(eh.Size), source.get()) !=
                      static_cast<std::size_t>(eh.Size))
      return 0;
    int streamLength = 0;
    stream = NeonCompress(whole.get(), eh.Size, streamLength);
    if (!stream) return 0;
    eh.StoredSize = streamLength;
    eh.Flags = PackFlagNeon;
  } else {
    eh.StoredSize = eh.Size;
    eh.Flags = PackFlagStored;
  }
  const std::int64_t entrySize = std::int64_t{eh.StoredSize} + PackEntryHeaderBytes +
                                 static_cast<std::int64_t>(name.size()) + 1 +
                                 static_cast<std::int64_t>(extraText.size()) + 1;
  const std::int64_t offset = FileSize();
  if (entrySize > Largest || offset < PackHeaderBytes || offset > Largest) return 0;
  eh.Entrysize = static_cast<std::int32_t>(entrySize);

  PackHeader header = Header;
  header.EntryCount = Entries->GetCount() + 1;
  auto block = std::make_unique<std::uint8_t[]>(CopyBlock);
  const bool replaced = ReplaceFile([&](std::FILE* out) {
    if (!WriteHeaderTo(out, header) ||
        !CopyRange(File.get(), PackHeaderBytes, offset - PackHeaderBytes, out, block.get()) ||
        !WriteRecordStart(out, eh, name, extraText))
      return false;
    if (stream) return WriteAll(out, stream.get(), static_cast<std::size_t>(eh.StoredSize));
    // Stored: copied in blocks; the source must still hold exactly Size bytes.
    std::int64_t copied = 0;
    for (;;) {
      const std::size_t got = std::fread(block.get(), 1, CopyBlock, source.get());
      if (got == 0) break;
      if (!WriteAll(out, block.get(), got)) return false;
      copied += static_cast<std::int64_t>(got);
    }
    return !std::ferror(source.get()) && copied == eh.Size;
  });
  if (!replaced) return 0;

  PackEntry entry;
  entry.Name = name;
  entry.Extra = extraText;
  entry.StoredSize = eh.StoredSize;
  entry.Size = eh.Size;
  entry.Offset = static_cast<std::int32_t>(offset);
  entry.Flags = eh.Flags;
  Entries->Append(entry);
  Header = header;
  return 1;
}

int CPackArchive::RemoveEntryAt(int index) {
  if (!File || ReadOnly) return 0;
  const PackEntry* entry = Entries->At(index);
  if (!entry) return 0;
  const std::int64_t offset = entry->Offset;
  std::printf("Offset: 0x%08x\n", static_cast<unsigned>(offset));
  const std::int64_t fileSize = FileSize();
  std::printf("Filesize: %i\n", static_cast<int>(fileSize));
  std::uint8_t raw[PackEntryHeaderBytes];
  if (std::fseek(File.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fread(raw, 1, sizeof raw, File.get()) != sizeof raw)
    return 0;
  const std::int64_t removed = DecodeEntryHeader(raw).Entrysize;
  std::printf("fh.Entrysize: %i\n", static_cast<int>(removed));
  std::fflush(stdout);
  if (removed < PackEntryHeaderBytes + 2 || offset + removed > fileSize) return 0;

  PackHeader header = Header;
  header.EntryCount = Entries->GetCount() - 1;
  auto block = std::make_unique<std::uint8_t[]>(CopyBlock);
  const bool replaced = ReplaceFile([&](std::FILE* out) {
    return WriteHeaderTo(out, header) &&
           CopyRange(File.get(), PackHeaderBytes, offset - PackHeaderBytes, out, block.get()) &&
           CopyRange(File.get(), offset + removed, fileSize - offset - removed, out, block.get());
  });
  if (!replaced) return 0;

  for (std::uint32_t i = static_cast<std::uint32_t>(index) + 1; i < Entries->GetCount(); ++i)
    Entries->At(static_cast<int>(i))->Offset -= static_cast<std::int32_t>(removed);
  Entries->RemoveAt(index);
  Header = header;
  return 1;
}

int CPackArchive::RemoveEntry(const char* name) {
  const int index = FindEntry(name);
  return index < 0 ? 0 : RemoveEntryAt(index);
}

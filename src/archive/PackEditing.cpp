// The writing side of CPackArchive: adding and removing entries.
#include "archive/NeonCodec.h"
#include "archive/PackArchive.h"
#include "base/FileOperations.h"

#include <unistd.h>
#include <cerrno>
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
  if (length <= 0) return true;
  if (std::fseek(from, static_cast<long>(position), SEEK_SET) != 0) return false;
  while (length > 0) {
    const std::size_t want =
        length < std::int64_t{CopyBlock} ? static_cast<std::size_t>(length) : CopyBlock;
    if (std::fread(block, 1, want, from) != want) {
      if (!std::ferror(from)) errno = EIO;  // the file ended early: it changed under us
      return false;
    }
    if (!WriteAll(to, block, want)) return false;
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

// Why a file that opened only for reading cannot be written.
int WhyNotWritable(const char* path) { return ::access(path, W_OK) != 0 ? errno : EACCES; }

bool SameEntry(const PackEntry& a, const PackEntry& b) {
  return a.Name == b.Name && a.Extra == b.Extra && a.Offset == b.Offset &&
         a.StoredSize == b.StoredSize && a.Size == b.Size && a.Flags == b.Flags;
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

int CPackArchive::CreateWithContents(const PackHeader& header,
                                     const std::function<bool(std::FILE*)>& write) {
  // No editor can be at work on an archive that does not exist yet; what a
  // killed creator left is known by its process being gone.
  RemoveDeadTemporaries(TemporaryPrefixFor(FileName.get()));
  FileHandle made = CreateWhole(FileName.get(), 0666, write);
  if (!made) return Fail(errno);
  File = std::move(made);
  Header = header;
  RecordsEnd = FileSize();
  Unwritten = 0;
  Created = 1;
  return 1;
}

int CPackArchive::BeginEdit(CReplaceLock& lock) {
  if (!Entries || !File) return Fail(EBADF);
  if (ReadOnly) return Fail(WhyNotWritable(FileName.get()));
  std::function<void()> notice;
  if (WaitNotice) notice = [this] { WaitNotice(FileName.get()); };
  FileHandle newer;
  if (!lock.Acquire(FileName.get(), File.get(), newer, WaitForEditors, notice)) return Fail(errno);
  // What Open read may be out of date: another program's edit, or the file
  // that it renamed over ours, which `newer` is.
  std::FILE* current = newer ? newer.get() : File.get();
  auto entries = std::make_unique<CPackEntryList>();
  PackHeader header{};
  std::int64_t recordsEnd = 0;
  if (!ReadDirectory(current, header, *entries, recordsEnd)) {
    lock.Release();
    return Fail(EBADMSG);
  }
  if (newer) File = std::move(newer);
  Entries = std::move(entries);
  Header = header;
  RecordsEnd = recordsEnd;
  // Under the lock no other editor is writing: what a killed one left goes.
  RemoveDeadTemporaries(TemporaryPrefixFor(ResolvedPath(FileName.get())));
  return 1;
}

int CPackArchive::AddFile(const char* path, const char* extra, int compress) {
  LastError = 0;
  if (!Entries) return Fail(EBADF);
  if (ReadOnly) return Fail(WhyNotWritable(FileName.get()));
  if (!path) return Fail(EINVAL);
  const std::string name = EntryNameForPath(path);
  const std::string extraText = extra ? extra : "";

  // The source is read and compressed before the lock is taken: that takes
  // the longest and does not depend on the archive.
  const FileHandle source = OpenRegularForReading(path);
  if (!source) return Fail(errno);
  const std::int64_t sourceSize = FileLength(source.get());
  constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
  if (sourceSize < 0) return Fail(errno);
  if (sourceSize > Largest) return Fail(EFBIG);

  PackEntryHeader eh{};
  eh.Size = static_cast<std::int32_t>(sourceSize);
  ByteBuffer stream;
  if (compress) {
    ByteBuffer whole = AllocateBytes(static_cast<std::size_t>(eh.Size));
    if (!whole) return Fail(ENOMEM);
    if (std::fread(whole.get(), 1, static_cast<std::size_t>(eh.Size), source.get()) !=
        static_cast<std::size_t>(eh.Size))
      return Fail(std::ferror(source.get()) ? errno : EIO);
    int streamLength = 0;
    stream = NeonCompress(whole.get(), eh.Size, streamLength);
    if (!stream) return Fail(ENOMEM);
    eh.StoredSize = streamLength;
    eh.Flags = PackFlagNeon;
  } else {
    eh.StoredSize = eh.Size;
    eh.Flags = PackFlagStored;
  }
  const std::int64_t entrySize = std::int64_t{eh.StoredSize} + PackEntryHeaderBytes +
                                 static_cast<std::int64_t>(name.size()) + 1 +
                                 static_cast<std::int64_t>(extraText.size()) + 1;
  if (entrySize > Largest) return Fail(EFBIG);
  eh.Entrysize = static_cast<std::int32_t>(entrySize);

  // The new archive: `header`, the records that lie before `offset` in the
  // archive as it is, the new record, then whatever bytes the file held
  // behind its last record up to `end` (none in an archive we wrote). The
  // record goes where readers look for the next one: appended behind such
  // bytes, it would make the whole archive unreadable.
  auto block = std::make_unique<std::uint8_t[]>(CopyBlock);
  const auto writeArchive = [&](std::FILE* out, const PackHeader& header, std::int64_t offset,
                                std::int64_t end) {
    if (!WriteHeaderTo(out, header) ||
        !CopyRange(File.get(), PackHeaderBytes, offset - PackHeaderBytes, out, block.get()) ||
        !WriteRecordStart(out, eh, name, extraText))
      return false;
    if (stream) {
      if (!WriteAll(out, stream.get(), static_cast<std::size_t>(eh.StoredSize))) return false;
    } else {
      // Stored: copied in blocks; the source must still hold exactly Size bytes.
      if (std::fseek(source.get(), 0, SEEK_SET) != 0) return false;
      std::int64_t copied = 0;
      for (;;) {
        const std::size_t got = std::fread(block.get(), 1, CopyBlock, source.get());
        if (got == 0) break;
        if (!WriteAll(out, block.get(), got)) return false;
        copied += static_cast<std::int64_t>(got);
      }
      if (std::ferror(source.get())) return false;
      if (copied != eh.Size) {
        errno = EIO;  // the source changed while it was read
        return false;
      }
    }
    return CopyRange(File.get(), offset, end - offset, out, block.get());
  };
  const auto added = [&](std::int64_t offset, const PackHeader& header) {
    PackEntry entry;
    entry.Name = name;
    entry.Extra = extraText;
    entry.StoredSize = eh.StoredSize;
    entry.Size = eh.Size;
    entry.Offset = static_cast<std::int32_t>(offset);
    entry.Flags = eh.Flags;
    Entries->Append(entry);
    Header = header;
    RecordsEnd = offset + eh.Entrysize;
    return 1;
  };

  if (Unwritten) {
    // A new archive is made whole, already holding its first entry: a kill
    // leaves no archive or this one, never an empty one.
    PackHeader header = Header;
    header.Date = header.Date2 = TodayStamp();
    header.EntryCount = 1;
    if (CreateWithContents(header, [&](std::FILE* out) {
          return writeArchive(out, header, PackHeaderBytes, PackHeaderBytes);
        }))
      return added(PackHeaderBytes, header);
    if (LastError != EEXIST) return 0;
    // Another program has created it meanwhile: the entry joins theirs.
    FileHandle theirs = OpenRegularForUpdate(FileName.get());
    if (!theirs) return Fail(errno);
    File = std::move(theirs);
    Unwritten = 0;
    LastError = 0;
  }

  CReplaceLock lock;
  if (!BeginEdit(lock)) return 0;
  const std::int64_t offset = RecordsEnd;
  const std::int64_t end = FileSize();
  if (offset < PackHeaderBytes || end < offset) return Fail(EBADMSG);
  if (offset > Largest) return Fail(EFBIG);
  PackHeader header = Header;
  header.EntryCount = Entries->GetCount() + 1;
  if (!ReplaceFile([&](std::FILE* out) { return writeArchive(out, header, offset, end); }))
    return Fail(errno);
  return added(offset, header);
}

int CPackArchive::RemoveEntryAt(int index) {
  LastError = 0;
  if (!Entries) return Fail(EBADF);
  const PackEntry* seen = Entries->At(index);
  if (!seen) return Fail(EINVAL);
  const PackEntry before = *seen;
  CReplaceLock lock;
  if (!BeginEdit(lock)) return 0;
  const PackEntry* now = Entries->At(index);
  if (!now || !SameEntry(*now, before)) return Fail(ESTALE);
  return RemoveLocked(index);
}

int CPackArchive::RemoveLocked(int index) {
  const PackEntry* entry = Entries->At(index);
  const std::int64_t offset = entry->Offset;
  std::printf("Offset: 0x%08x\n", static_cast<unsigned>(offset));
  const std::int64_t fileSize = FileSize();
  std::printf("Filesize: %i\n", static_cast<int>(fileSize));
  std::uint8_t raw[PackEntryHeaderBytes];
  if (std::fseek(File.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fread(raw, 1, sizeof raw, File.get()) != sizeof raw)
    return Fail(std::ferror(File.get()) ? errno : EBADMSG);
  const std::int64_t removed = DecodeEntryHeader(raw).Entrysize;
  std::printf("fh.Entrysize: %i\n", static_cast<int>(removed));
  std::fflush(stdout);
  if (removed < PackEntryHeaderBytes + 2 || offset + removed > fileSize) return Fail(EBADMSG);

  PackHeader header = Header;
  header.EntryCount = Entries->GetCount() - 1;
  auto block = std::make_unique<std::uint8_t[]>(CopyBlock);
  const bool replaced = ReplaceFile([&](std::FILE* out) {
    return WriteHeaderTo(out, header) &&
           CopyRange(File.get(), PackHeaderBytes, offset - PackHeaderBytes, out, block.get()) &&
           CopyRange(File.get(), offset + removed, fileSize - offset - removed, out, block.get());
  });
  if (!replaced) return Fail(errno);

  for (std::uint32_t i = static_cast<std::uint32_t>(index) + 1; i < Entries->GetCount(); ++i)
    Entries->At(static_cast<int>(i))->Offset -= static_cast<std::int32_t>(removed);
  Entries->RemoveAt(index);
  Header = header;
  RecordsEnd -= removed;
  return 1;
}

int CPackArchive::RemoveEntry(const char* name) {
  LastError = 0;
  if (!Entries) return Fail(EBADF);
  if (Unwritten) return Fail(ENOENT);  // nothing on disk, no entries
  CReplaceLock lock;
  if (!BeginEdit(lock)) return 0;
  const int index = FindEntry(name);
  return index < 0 ? Fail(ENOENT) : RemoveLocked(index);
}

int CPackArchive::WriteHeader() {
  LastError = 0;
  if (!Entries) return Fail(EBADF);
  if (Unwritten) {
    PackHeader header = Header;
    header.Date = header.Date2 = TodayStamp();
    return CreateWithContents(header, [&](std::FILE* out) { return WriteHeaderTo(out, header); });
  }
  CReplaceLock lock;
  if (!BeginEdit(lock)) return 0;
  Header.EntryCount = Entries->GetCount();
  std::uint8_t raw[PackHeaderBytes];
  EncodePackHeader(Header, raw);
  if (std::fseek(File.get(), 0, SEEK_SET) != 0 ||
      std::fwrite(raw, 1, sizeof raw, File.get()) != sizeof raw || std::fflush(File.get()) != 0)
    return Fail(errno);
  return 1;
}

#pragma once
// The few file operations that need more care than a plain fopen: opening
// only what is a regular file, creating without ever truncating, and
// replacing a file whole so that a crash or a full disk never leaves it
// half written. Each hands back a buffered stream (binary mode, closed on
// exec so that no child process inherits it).
#include "base/FileHandle.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// An existing regular file (links followed), for reading bytes as stored.
// Null when it is missing, cannot be read, or is something else: a
// directory, a device or a pipe, which could block the caller or never end
// (errno EISDIR for a directory, EINVAL for the others).
FileHandle OpenRegularForReading(const char* path);
// The same for reading and writing ("r+b"): null with errno ENOENT when
// nothing is there, EACCES or EROFS when it cannot be written, and EISDIR or
// EINVAL for what is no regular file. Never blocks on the open.
FileHandle OpenRegularForUpdate(const char* path);

// What is at `path` when it is there but no regular file (links followed):
// "a directory", "a named pipe", "a device", "a socket"; empty for a regular
// file or when nothing is there.
const char* NonRegularFileKind(const char* path);

// A new file, open for reading and writing, made only when nothing of that
// name exists: an existing file is never truncated. Null otherwise.
FileHandle CreateExclusive(const char* path, unsigned permissions = 0666);

// The length of an open file in bytes, or -1.
std::int64_t FileLength(std::FILE* file);
// Its permission bits, or -1.
int FilePermissions(std::FILE* file);

// The path with every symbolic link in it resolved, or the path as given
// when it cannot be resolved (it does not exist yet, for example).
std::string ResolvedPath(const char* path);

// Replaces `target` whole: `write` fills a new temporary file in the same
// directory (named after `temporaryPattern`, which ends in "XXXXXX";
// `target` + ".XXXXXX" when empty), which gets `permissions`, goes to the
// disk (fsync) and is renamed over `target` only once it is written whole.
// A link at `target` is itself replaced. The replacement comes back open for
// update, positioned where `write` left it; on any failure the result is
// null, the temporary file is gone and `target` is untouched.
FileHandle WriteReplacement(const std::string& target, unsigned permissions,
                            const std::function<bool(std::FILE*)>& write,
                            std::string temporaryPattern = {});

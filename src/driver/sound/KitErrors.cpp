/*
 * Turns the kit's error codes into fixed texts and the system's file-open errors into kit codes,
 * using only a table and a switch, with no state kept.
 */
#include "driver/sound/KitErrors.h"

#include "driver/sound/SoundKit.h"

#include <cerrno>

namespace {
// Indexed directly by error code, so the order must match the codes: entry 0 is the success text.
// A surplus text fails to compile, but a missing one would leave a null pointer at the end.
const char* const ErrorTexts[KitErrorCount] = {
    "OK",
    "Undefined error",
    "Out of memory",
    "Heap corrupted",
    "Invalid memory block",
    "Out of EMS memory",
    "EMS memory heap corrupted",
    "Invalid EMS memory block",
    "Expanded Memory Manager failure",
    "Out of soundcard memory",
    "Soundcard memory heap corrupted",
    "Invalid soundcard memory block",
    "Out of sample handles",
    "Unable to open file",
    "Unable to read file",
    "Invalid module file",
    "Invalid instrument in module",
    "Invalid pattern data in module",
    "Invalid channel number",
    "Invalid sample handle",
    "Sound Device channels not open",
    "Sound Device hardware failure",
    "Invalid function arguments",
    "File does not exist",
    "Invalid file handle",
    "Access denied",
    "File exists",
    "Too many open files",
    "Disk full",
    "Unexpected end of file",
    "Invalid path",
    "Unable to write file",
    "Unable to lock Virtual DMA buffer",
    "Unable to use Virtual DMA Services",
    "Invalid Virtual DMA Service version",
    "DPMI failure",
    "Invalid segment descriptor",
    "Out of system resources",
    "Invalid device used",
    "Unsupported function used",
    "Device is not available",
    "Device is busy",
    "Unsupported output mode used",
    "Unable to lock memory",
    "DirectSound Window Handle not set",
    "Invalid ADPCM data",
    "Invalid sample type",
    "No module is being played",
    "Out of sound channels",
    "Couldn't load dsound.dll",
    "Bad WAVE file",
    "Unsupported sample data format",
};
}  // namespace

// The text is a string literal, so the caller must not free it and may keep the pointer.
const char* KitErrorText(int code) {
  // A code outside the table can only come from a caller's mistake; it gets
  // the generic text rather than a read past the end.
  if (code < 0 || code >= KitErrorCount) return ErrorTexts[KitErrUndefined];
  return ErrorTexts[code];
}

// Takes the error number as an argument, so the caller must save errno before another call can
// change it.
KitErrorCode KitFileOpenError(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return KitErrFileNotFound;
    case EACCES:
    case EPERM:
      return KitErrAccessDenied;
    // EMFILE is the process's own limit on open files, ENFILE the whole system's; callers get one
    // code for both.
    case EMFILE:
    case ENFILE:
      return KitErrTooManyFiles;
    // Here the path itself is unusable: a parent that is no directory, a name too long, a loop of
    // symbolic links, or a directory where a file is needed.
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:
      return KitErrInvalidPath;
    case ENOMEM:
      return KitErrOutOfMemory;
    // Every other value, 0 included, becomes the general open failure, so this function never
    // returns success.
    default:
      return KitErrFileOpen;
  }
}

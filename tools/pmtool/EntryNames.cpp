/*
 * Screens entry names byte by byte before extraction; bytes from 0x80 up pass.
 */
#include "EntryNames.h"

bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

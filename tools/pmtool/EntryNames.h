#pragma once
// Which entry names may become files. An archive can hold any bytes as a
// name ("../x", "/etc/x"); extraction takes only plain file names.
#include <string>

// True for a single, ordinary file name: not empty, not "." or "..", no
// '/' or '\' and no control characters.
bool IsSafeEntryName(const std::string& name);

#pragma once
// Whole files as strings, for tests that prepare inputs and read results.
#include <string>

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes the bytes, replacing the file; false when that fails.
bool WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

#pragma once
// The output selection screen: a list on the text console, moved through
// with the arrow keys (or the entry's number), Enter to confirm, Esc (or
// Ctrl+C) to leave.
#include <cstdio>
#include <string>
#include <vector>

enum class SetupResult { Confirmed, Left, Failed };

// Reads keys from `inputFd` (put into raw mode while the screen runs when it
// is a terminal) and draws on `out`. `selected` is the entry shown first and,
// when confirmed, the one chosen. End of input leaves the screen; a read
// error fails it.
SetupResult RunSetupScreen(int inputFd, std::FILE* out, const std::vector<std::string>& entries,
                           int& selected);

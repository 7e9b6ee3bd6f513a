#pragma once
// The files a run writes beside the screen: the recording, its frame hashes
// and the refresh trace. Two of them at one path would overwrite each other
// at the end of the run and lose one, so that is refused before anything
// runs.
#include <string>

#include "driver/ProgramOptions.h"

// False, with a message naming both options, when two of the outputs name
// one file: the same path, or two names (links) of one existing file.
// Relative paths are taken from the current directory.
bool OutputsAreDistinct(const ProgramOptions& options, std::string& error);

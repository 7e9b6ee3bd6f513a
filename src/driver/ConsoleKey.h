#pragma once
// One key from the terminal, read without echo; 0 when none can be read.
int ReadKeyWithoutEcho();

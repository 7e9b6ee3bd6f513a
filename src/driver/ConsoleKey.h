#pragma once
// One key from the terminal on `fd`, read without echo; 0 when none can be
// read. Ctrl+C comes in as a key and counts as Esc (27): as a signal it
// would end the process with the terminal's echo still off.
int ReadKeyWithoutEcho(int fd = 0);

#pragma once
// What pmtool prints of an archive or a command line (entry names, extra
// texts, paths) is escaped, so that a name holding a tab or a newline cannot
// break list's one-entry-a-line, tab-separated output, and a name holding
// escape sequences cannot drive the terminal. Escaped are the backslash
// itself (\\), tab (\t), newline (\n), carriage return (\r), every other
// control character, C0, DEL or C1 (\xNN, two lower-case hex digits), and
// any byte that is not part of well-formed UTF-8 (\xNN). Everything else,
// UTF-8 letters included, is printed as it is; the escaping can be undone
// unambiguously.
#include <string>
#include <string_view>

std::string EscapeForOutput(std::string_view text);

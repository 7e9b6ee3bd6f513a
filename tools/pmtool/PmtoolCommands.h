#pragma once
// The subcommands of pmtool. Each returns the process exit status: 0 done,
// 1 failed (with a message on stderr). What a command reports goes to
// `out`; stdout itself carries the archive classes' console lines, which
// main sends to stderr.
#include <cstdio>
#include <string>
#include <vector>

struct PmtoolOptions {
  std::vector<std::string> Operands;  // after the archive path
  bool Compress = false;
  std::string Extra;
  std::string Directory = ".";
  bool NoWait = false;  // an edit fails at once while another program edits the archive
  bool Force = false;   // extract replaces files that are there already
};

int ListCommand(const std::string& archive, const PmtoolOptions& options, std::FILE* out);
int AddCommand(const std::string& archive, const PmtoolOptions& options, std::FILE* out);
int ExtractCommand(const std::string& archive, const PmtoolOptions& options, std::FILE* out);
int CatCommand(const std::string& archive, const PmtoolOptions& options, std::FILE* out);
int RemoveCommand(const std::string& archive, const PmtoolOptions& options, std::FILE* out);
int CheckCommand(const std::string& archive, const PmtoolOptions& options, std::FILE* out);

// datagen: writes the show's stand-in data set (pictures, pack and music).
#include <cstdio>
#include <cstring>
#include <string>

#include "DataSet.h"
#include "Icon.h"

namespace {

void PrintHelp() {
  std::printf(
      "Usage: datagen [--out DIR] [--contact-sheet FILE.png] [--fonts DIR] [--icons DIR]\n"
      "               [--quiet]\n"
      "\n"
      "Writes the show's data set into DIR (default: data): the ten loose\n"
      "pictures, the pack zolvi.pm with nine more, and the music inzolvi.xm.\n"
      "The same bytes come out on every run.\n"
      "\n"
      "  --out DIR               folder to write into (made when missing)\n"
      "  --contact-sheet FILE    also write every picture into one PNG\n"
      "  --fonts DIR             folder with the DejaVu fonts\n"
      "                          (default: /usr/share/fonts/truetype/dejavu)\n"
      "  --icons DIR             write the program's icon in the hicolor sizes into\n"
      "                          DIR/NxN/apps/zolvi.png (the data set too only when\n"
      "                          --out or --contact-sheet is given)\n"
      "  --quiet                 no progress lines\n"
      "  -h, --help              this text\n");
}

}  // namespace

// Reads the whole command line before writing anything. Returns 2 for a bad command line, 1 when
// writing fails and 0 otherwise, help included.
int main(int argc, char** argv) {
  datagen::DataSetOptions options;
  bool quiet = false;
  // Matters only together with --icons, where it tells whether the data set is wanted as well.
  // Without --icons the data set is written in any case.
  bool dataSetAsked = false;
  std::string iconDir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after the option, whatever it looks like, and moves i onto it so that the
    // loop does not read it as an option. With --out as the last argument, i + 1 equals argc and
    // the result is false.
    auto value = [&](std::string& target) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "datagen: %s needs a value (see --help)\n", arg.c_str());
        return false;
      }
      target = argv[++i];
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      PrintHelp();
      return 0;
    } else if (arg == "--out") {
      if (!value(options.OutDir)) return 2;
      dataSetAsked = true;
    } else if (arg == "--contact-sheet") {
      if (!value(options.ContactSheet)) return 2;
      dataSetAsked = true;
    } else if (arg == "--icons") {
      if (!value(iconDir)) return 2;
      // An empty iconDir means further down that no icons were asked for, so an empty value would
      // silently turn this into a plain data set run.
      if (iconDir.empty()) {
        std::fprintf(stderr, "datagen: --icons needs a folder\n");
        return 2;
      }
    } else if (arg == "--fonts") {
      // Leaves dataSetAsked alone: --icons A --fonts B still writes icons only.
      if (!value(options.FontDir)) return 2;
    } else if (arg == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr, "datagen: unknown option %s (see --help)\n", arg.c_str());
      return 2;
    }
  }
  std::string error;
  // Icons come first; when they fail, the data set is not started.
  if (!iconDir.empty()) {
    if (!datagen::WriteIcons(iconDir, error)) {
      std::fprintf(stderr, "datagen: %s\n", error.c_str());
      return 1;
    }
    if (!quiet) std::printf("datagen: icons written to %s\n", iconDir.c_str());
    if (!dataSetAsked) return 0;
  }
  // Holds back progress lines only; errors go to stderr even with --quiet.
  const datagen::Progress progress = [quiet](const std::string& line) {
    if (!quiet) std::printf("datagen: %s\n", line.c_str());
  };
  if (!datagen::WriteDataSet(options, error, progress)) {
    std::fprintf(stderr, "datagen: %s\n", error.c_str());
    return 1;
  }
  if (!quiet) std::printf("datagen: data set written to %s\n", options.OutDir.c_str());
  return 0;
}

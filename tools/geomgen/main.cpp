// geomgen: writes the renderer's object tables (render3d/ObjectTables.cpp)
// from the geometry of the morphing polyhedron and the three rings.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ObjectGeometry.h"

namespace {

void PrintUsage(std::FILE* to) {
  std::fputs(
      "Usage: geomgen OUTPUT\n"
      "Writes the constant tables of the 3D objects (polyhedron shapes and faces,\n"
      "ring vertices and faces) as C++ source to OUTPUT ('-' for standard output).\n"
      "The committed file is src/render3d/ObjectTables.cpp; the build target\n"
      "regenerate_object_tables rewrites it.\n"
      "\n"
      "Options:\n"
      "  -h, --help  show this help and exit\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  // A lone "-" passes, since its second character is the terminator. "-x" is taken for an unknown
  // option, so a file of that name has to be given as "./-x".
  if (argc != 2 || (argv[1][0] == '-' && argv[1][1] != '\0')) {
    std::fputs("geomgen: expected one output file name (see geomgen --help)\n", stderr);
    return 2;
  }
  std::string text, error;
  // The text is built in full before a file is opened, so a geometry error leaves the target
  // untouched.
  if (!geomgen::GenerateObjectTables(text, error)) {
    std::fprintf(stderr, "geomgen: %s\n", error.c_str());
    return 1;
  }
  const bool toStdout = std::strcmp(argv[1], "-") == 0;
  // Write beside the target and rename, so a failed write leaves the old file whole.
  const std::string temporary = std::string(argv[1]) + ".tmp";
  std::FILE* file = toStdout ? stdout : std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "geomgen: cannot create %s: %s\n", temporary.c_str(),
                 std::strerror(errno));
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The flush brings out write errors that buffering could hide until exit, so they reach the exit
  // status.
  if (toStdout) return written && std::fflush(stdout) == 0 ? 0 : 1;
  // fclose stands first so that the file is closed even after a short write, and because buffered
  // data may fail only there. The rename comes last and runs only when both went well.
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "geomgen: cannot write %s: %s\n", argv[1], std::strerror(errno));
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}

// render3d-preview: draws the three rings and the morphing polyhedron into
// 320x200 frames and saves them as PNG pictures, so that the objects can be
// looked at outside the show.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "images/Pixel.h"
#include "render3d/PolygonObjects.h"

namespace {

// Expands a 5:6:5 frame to 8-bit RGB rows, each pixel repeated `scale` times
// across and down, and writes it as a PNG file.
bool WritePng(const std::string& path, const std::vector<Pixel16>& frame, int scale) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "render3d-preview: cannot create %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Either libpng structure can be null when its creation fails; the cleanup below copes with both
  // cases.
  bool ok = png != nullptr && info != nullptr;
  const int width = ScreenWidth * scale, height = ScreenHeight * scale;
  // Created before setjmp, so that a jump back from libpng skips neither its construction nor its
  // destruction.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // libpng reports an error by jumping back to this point with a nonzero value, which leads to the
  // else branch. `ok` has to be tested first, as png_jmpbuf needs a valid png.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Integer division repeats the pixels: at scale 2, output columns 4 and 5 both read frame
        // column 2, and rows work the same way.
        const Pixel16 p = frame[(y / scale) * ScreenWidth + x / scale];
        const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        // The top bits are copied into the freed low bits so that full intensity reaches 255: red
        // 31 gives 248 | 7 = 255, where the shift alone would stop at 248. Black stays 0.
        row[3 * x] = static_cast<png_byte>((r << 3) | (r >> 2));
        row[3 * x + 1] = static_cast<png_byte>((g << 2) | (g >> 4));
        row[3 * x + 2] = static_cast<png_byte>((b << 3) | (b >> 2));
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  // libpng does not close a file given to png_init_io. Buffered data may only be written now, so a
  // failure here also counts as a failed picture.
  if (std::fclose(file) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "render3d-preview: cannot write %s\n", path.c_str());
  return ok;
}

// Name becomes the file name without its extension, What the text printed after saving. Draw has
// to set every pixel, because main passes the same buffer to each picture in turn.
struct Picture {
  const char* Name;
  const char* What;
  void (*Draw)(Pixel16* frame);
};

constexpr Pixel16 White = 0xFFFF;
// Expands to 41, 40, 41 in the PNG.
constexpr Pixel16 Slate = 0x2945;  // a dark grey that none of the faces use

// Angles, morph and offsets as the two scenes pass them on a given frame.
void RingsSceneFrame(Pixel16* frame, int n) {
  // The angles are summed step by step, which keeps the rounding of n float additions; a single
  // multiplication could differ in the last bits. At frame 60 the first three are about 1.2 and
  // the fourth about 3.0.
  float turn[6] = {0, 0, 0, 0, 0, 0};
  const float speed[6] = {0.02f, 0.02f, 0.02f, 0.05f, 0.03f, 0.02f};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 6; ++k) turn[k] += speed[k];
  const double radians = n * 3.141592654 * (1.0 / 180.0);
  // The path is an ellipse travelled at one degree a frame, and its radii shrink from frame 90 on.
  // Frame 60 uses the large ones and gives x 85, z 86; frame 200 uses the small ones and gives x
  // -75, z -27.
  const double rx = n < 90 ? 170.0 : 80.0, rz = n < 90 ? 100.0 : 80.0;
  // The float cast matters before truncation: at frame 60 the double is just under 85, since the
  // pi constant is rounded up. Float rounds it to 85, whereas a direct cast to int would give 84.
  const int x = static_cast<int>(static_cast<float>(rx * std::cos(radians)));
  const int z = static_cast<int>(static_cast<float>(rz * std::sin(radians)));
  DrawRings(turn[0], turn[1], turn[2], turn[3], turn[4], turn[5], x, 0, z, frame);
}

// Everything but the morph is fixed, so the pictures made with it differ in shape alone.
void Polyhedron(Pixel16* frame, int morph) {
  DrawMorphPolyhedron(0.6f, 0.9f, morph, 0.0f, 0.0f, 0.0f, frame);
}

// Drawn and saved in this order. The lambdas capture nothing, which is what lets them convert to
// plain function pointers.
const Picture Pictures[] = {
    {"rings-frame60", "rings scene, frame 60, over white",
     [](Pixel16* f) {
       std::fill(f, f + FramePixels, White);
       RingsSceneFrame(f, 60);
     }},
    {"rings-frame200", "rings scene, frame 200, over white",
     [](Pixel16* f) {
       std::fill(f, f + FramePixels, White);
       RingsSceneFrame(f, 200);
     }},
    {"rings-face-on", "rings turned to face the viewer, tilted a little",
     [](Pixel16* f) {
       std::fill(f, f + FramePixels, White);
       DrawRings(1.5708f, 1.2f, 1.5708f, 1.3f, 1.5708f, 1.4f, 0, 0, 100, f);
     }},
    {"polyhedron-morph0", "polyhedron, morph 0 (shape A)",
     [](Pixel16* f) {
       std::fill(f, f + FramePixels, Slate);
       Polyhedron(f, 0);
     }},
    {"polyhedron-morph50", "polyhedron, morph 50",
     [](Pixel16* f) {
       std::fill(f, f + FramePixels, Slate);
       Polyhedron(f, 50);
     }},
    {"polyhedron-morph100", "polyhedron, morph 100 (shape B)",
     [](Pixel16* f) {
       std::fill(f, f + FramePixels, Slate);
       Polyhedron(f, 100);
     }},
    {"both", "rings at frame 200 with the polyhedron (morph 30) drawn over them",
     [](Pixel16* f) {
       std::fill(f, f + FramePixels, White);
       RingsSceneFrame(f, 200);
       // Drawn second, without clearing, to lie over the rings. Background and rings match
       // rings-frame200, so comparing the two pictures isolates the polyhedron.
       DrawMorphPolyhedron(1.1f, 0.4f, 30, 0.0f, 0.0f, 0.0f, f);
     }},
};

void PrintUsage(std::FILE* to) {
  std::fputs(
      "Usage: render3d-preview [-o DIR] [-s SCALE]\n"
      "Draws the three rings and the morphing polyhedron (morph 0, 50 and 100)\n"
      "into 320x200 frames and writes them as PNG files to DIR.\n"
      "\n"
      "Options:\n"
      "  -o, --output DIR   folder for the pictures (default: current folder)\n"
      "  -s, --scale N      enlarge every pixel N times, 1 to 8 (default 2)\n"
      "  -h, --help         show this help and exit\n",
      to);
}

}  // namespace

// Exit status is 0 when all pictures are saved or help is shown, 1 when a picture cannot be
// written and 2 for a usage error.
int main(int argc, char** argv) {
  std::string folder = ".";
  int scale = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      PrintUsage(stdout);
      return 0;
    }
    const bool takesValue = arg == "-o" || arg == "--output" || arg == "-s" || arg == "--scale";
    // One test covers both errors: a final "-s" needs a value, while anything unrecognised, a bare
    // word included, is an unknown option.
    if (!takesValue || i + 1 >= argc) {
      std::fprintf(stderr, "render3d-preview: %s: %s (see --help)\n", arg.c_str(),
                   takesValue ? "needs a value" : "unknown option");
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "-o" || arg == "--output") {
      folder = value;
    } else {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      // Rejects text without digits, trailing characters as in "2x", and values out of range. A
      // number too large for long is clamped by strtol to its maximum, so n > 8 catches it too.
      if (end == value.c_str() || *end != '\0' || n < 1 || n > 8) {
        std::fprintf(stderr, "render3d-preview: scale must be a whole number from 1 to 8\n");
        return 2;
      }
      scale = static_cast<int>(n);
    }
  }
  std::vector<Pixel16> frame(FramePixels);
  for (const Picture& picture : Pictures) {
    picture.Draw(frame.data());
    // The folder is not created here; if it does not exist, opening the file fails.
    const std::string path = folder + "/" + picture.Name + ".png";
    // Stops at the first failure; pictures saved before it stay in the folder.
    if (!WritePng(path, frame, scale)) return 1;
    std::printf("%s: %s\n", path.c_str(), picture.What);
  }
  return 0;
}

// platform-math: fingerprints of every floating-point result the show's
// pictures depend on, over far more inputs than a run of the show uses.
// Built natively and for the browser, the two lists must be equal line for
// line (but for lines marked "info", see RotationAngles): then the browser
// draws the same pixels as the native program.
//
//   platform-math             one line per check: name, inputs, SHA-256
//   platform-math --list NAME every input and result of one check
//
// The scene formulas run in extended precision (x87 natively, a 128-bit
// float in the browser); the tables, the wave stretch and the projection
// call the C library's sin, cos, atan2 and sqrt in double precision, which
// differ between C libraries. The checks call the show's own routines where
// they are routines of their own, and repeat the expressions the scenes
// write inline, in the same form, where they are not.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Sha256.h"
#include "driver/Buffers.h"
#include "driver/scenes/DissolveScenes.h"
#include "driver/scenes/Loading.h"
#include "driver/scenes/MorphScene.h"
#include "driver/scenes/OpeningScenes.h"
#include "driver/scenes/RadialBlurScene.h"
#include "driver/scenes/RingsScene.h"
#include "driver/scenes/SceneMath.h"
#include "effects/PolarMapping.h"
#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

namespace {

// How far each counter is followed: frame counters far beyond any run of
// the show (a scene running unpaced on a fast machine draws a few thousand
// frames a minute).
constexpr int CounterRange = 1000000;
constexpr int FloatSteps = 1000000;
constexpr int WaveFrames = 20000;
// A paced run shows about 3,900 frames of the rings and 4,700 of the
// polyhedron.
constexpr int ObjectFrameCount = 10000;

class CCheck {
 public:
  CCheck(const char* name, const char* listName)
      : Name(name),
        List(listName != nullptr && std::strcmp(listName, name) == 0),
        Quiet(listName != nullptr) {}
  void Add(const std::string& input, const std::string& result) {
    const std::string line = input + " " + result + "\n";
    Sha.Update(line.data(), line.size());
    ++Count;
    if (List) std::fputs(line.c_str(), stdout);
  }
  void Print() {
    if (!Quiet) std::printf("%-22s %8ld %s\n", Name, Count, CSha256::ToHex(Sha.Finish()).c_str());
  }

 private:
  const char* Name;
  bool List;
  bool Quiet;  // only the listed check says anything
  CSha256 Sha;
  long Count = 0;
};

std::string Int(long long v) { return std::to_string(v); }
// The exact bits of a float or double, so that a one-bit difference shows.
std::string Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, 4);
  char s[16];
  std::snprintf(s, sizeof s, "%08x", b);
  return s;
}
std::string Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, 8);
  char s[24];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(b));
  return s;
}

// Integer-degree formulas: every counter the scenes step by whole degrees.
void DegreeFormulas(const char* list) {
  CCheck title("TitleLevel", list), titleSprite("TitleSpriteX", list), panel("PanelLevel", list),
      slideIn("ScrollerSlideIn", list), slideOut("ScrollerSlideOut", list),
      boy("ScrollerBoy", list), ringPath("RingPathOffset", list), morph("MorphPosition", list);
  for (int i = -CounterRange; i <= CounterRange; ++i) {
    title.Add(Int(i), Int(TitleLevel(i)));
    titleSprite.Add(Int(i), Int(TruncToInt(SinDegrees(i) * 125.0 + (-110.0))));
    panel.Add(Int(i), Int(PanelLevel(i)));
    slideIn.Add(Int(i), Int(TruncToInt(320.0 - SinDegrees(i) * 160.0)));
    slideOut.Add(Int(i), Int(TruncToInt(160.0 - SinDegrees(i) * 250.0)));
    const Extended s = SinDegrees(i) * 180.0;
    boy.Add(Int(i), Int(TruncToInt(s)) + " " + Int(TruncToInt(180.0 - s)));
    const RingOffset offset = RingPathOffset(i);
    ringPath.Add(Int(i), Int(offset.X) + " " + Int(offset.Z));
    const Extended frame = i;
    morph.Add(Int(i),
              Int(TruncToInt(0.25 * frame + (-60.0))) + " " + Int(TruncToInt(70.0 - 0.2 * frame)));
  }
  title.Print();
  titleSprite.Print();
  panel.Print();
  slideIn.Print();
  slideOut.Print();
  boy.Print();
  ringPath.Print();
  morph.Print();
}

// Formulas of float phases that grow by a fixed step each frame, followed
// along the same sums of 32-bit floats the scenes form.
void PhaseFormulas(const char* list) {
  CCheck cosine("CosineLevel", list), endFade("EndFadeLevel", list),
      logo("LogoDissolveLevel", list), strength("RingLayerStrength", list),
      blur("BlurCentre", list);
  float dissolve = 0.0f, degrees = 0.0f, blurTime = 0.0f;
  for (int n = 0; n < FloatSteps; ++n) {
    cosine.Add(Bits(dissolve), Int(CosineLevel(dissolve)));
    endFade.Add(Bits(degrees), Int(EndFadeLevel(degrees)));
    logo.Add(Bits(degrees), Int(LogoDissolveLevel(degrees)));
    strength.Add(Bits(degrees), Int(RingLayerStrength(degrees)));
    const Extended t = blurTime;
    blur.Add(Bits(blurTime), Int(TruncToInt(40.0 * SinRadians(1.126 * t) + 80.0)) + " " +
                                 Int(TruncToInt(70.0 * SinRadians(t) + 100.0)));
    dissolve += DissolvePhaseStep;
    degrees += 1.0f;
    blurTime += 0.1;
  }
  cosine.Print();
  endFade.Print();
  logo.Print();
  strength.Print();
  blur.Print();
}

// The rotation angles of the 3D objects: sin and cos of each angle sum the
// scenes form, to the last bit. For information: C libraries differ in the
// last bit for a few per cent of these angles; what counts is that the
// frames they give are the same (RingsFrames, MorphFrames).
void RotationAngles(const char* list) {
  CCheck check("info:RotationSinCos", list);
  const float steps[] = {0.02f, 0.05f, 0.03f, 0.002f, 0.004f};
  for (float step : steps) {
    float angle = 0.0f;
    for (int n = 0; n < FloatSteps; ++n) {
      const double a = angle;
      check.Add(Bits(angle), Bits(std::sin(a)) + " " + Bits(std::cos(a)));
      angle += step;
    }
  }
  check.Print();
}

// The wave stretch of the opening scenes, frame by frame: the real routine
// on a texture whose every pixel says where it came from.
void WaveStretch(const char* list) {
  CCheck check("StretchRowsByWaves", list);
  static const WaveParams Wave1 = {12.0f, 1.061f, 0.12f, 1.0f};
  static const WaveParams Wave2 = {8.0f, 1.14f, -0.91f, 4.0f};
  static const WaveParams Wave3 = {5.0f, 1.72f, 1.45f, 6.0f};
  std::vector<Pixel16> source(DiscTextureWidth * DiscTextureHeight);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<Pixel16>(i);
  std::vector<Pixel16> target(source.size());
  float time = 0.0f;
  for (int n = 0; n < WaveFrames; ++n) {
    std::fill(target.begin(), target.end(), 0xFFFF);
    StretchRowsByWaves(source.data(), target.data(), time, 40.0f, &Wave1, &Wave2, &Wave3);
    check.Add(Bits(time), Sha256Hex(target.data(), target.size() * sizeof(Pixel16)));
    time += 0.1;
  }
  check.Print();
}

void Tables(const char* list) {
  CCheck check("Tables", list);
  BuildShowTables();
  const struct {
    const char* Name;
    const void* Data;
    std::size_t Size;
  } tables[] = {
      {"RingAngleTable", RingAngleTable, sizeof RingAngleTable},
      {"RingRadiusTable", RingRadiusTable, sizeof RingRadiusTable},
      {"RingShadeTable", RingShadeTable, sizeof RingShadeTable},
      {"PolarRadiusTable", PolarRadiusTable, sizeof PolarRadiusTable},
      {"PolarAngleTable", PolarAngleTable, sizeof PolarAngleTable},
      {"PolarShadeTable", PolarShadeTable, sizeof PolarShadeTable},
      {"BlurSampleTable", BlurSampleTable, sizeof BlurSampleTable},
      {"ShadeToBlackTable", ShadeToBlackTable, sizeof ShadeToBlackTable},
      {"ShadeToWhiteTable", ShadeToWhiteTable, sizeof ShadeToWhiteTable},
      {"IntensityTable", IntensityTable, sizeof IntensityTable},
  };
  for (const auto& t : tables) check.Add(t.Name, Sha256Hex(t.Data, t.Size));
  check.Print();
}

// The 3D scenes' frames, drawn by the scenes' own routines: the rotation
// angles go through sin and cos in double precision, and the projected
// points through 32-bit floats, into the triangle filler. The rings are
// followed in WorkFrame (the geometry alone), the polyhedron in OutputFrame.
void ObjectFrames(const char* list) {
  CCheck rings("RingsFrames", list), morph("MorphFrames", list);
  StartRingsScene();
  for (int n = 0; n < ObjectFrameCount; ++n) {
    DrawRingsFrame();
    rings.Add(Int(n), Sha256Hex(WorkFrame, FrameBytes));
    AdvanceRings();
  }
  StartMorphScene();
  for (int n = 0; n < ObjectFrameCount; ++n) {
    DrawMorphFrame();
    morph.Add(Int(n), Sha256Hex(OutputFrame, FrameBytes));
    AdvanceMorph();
  }
  rings.Print();
  morph.Print();
}

}  // namespace

int main(int argc, char** argv) {
  const char* list = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "--list") == 0) {
    list = argv[2];
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: platform-math [--list CHECK]\n");
    return 2;
  }
  // The table builders' progress lines go to standard output; keep them
  // apart from the fingerprints by building first.
  Tables(list);
  AllocateWorkingBuffers();
  AllocateLateBuffers();
  DegreeFormulas(list);
  PhaseFormulas(list);
  RotationAngles(list);
  WaveStretch(list);
  ObjectFrames(list);
  return 0;
}

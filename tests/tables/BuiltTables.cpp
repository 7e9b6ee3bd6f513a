#include "BuiltTables.h"

#include <gtest/gtest.h>

#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

namespace {
template <typename Builder>
std::string Capture(Builder build) {
  testing::internal::CaptureStdout();
  build();
  return testing::internal::GetCapturedStdout();
}
}  // namespace

const BuilderLines& BuildAllTables() {
  static const BuilderLines lines = [] {
    BuilderLines l;
    l.Polar = Capture([] { BuildPolarTables(128, 256); });
    l.Ring = Capture([] { BuildRingTables(512, 32); });
    l.Blur = Capture([] { BuildBlurSampleTable(); });
    l.ShadeToBlack = Capture([] { BuildShadeToBlackTable(); });
    l.ShadeToWhite = Capture([] { BuildShadeToWhiteTable(); });
    l.Intensity = Capture([] { BuildIntensityTable(); });
    return l;
  }();
  return lines;
}

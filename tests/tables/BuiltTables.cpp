/*
 * Runs each table builder with standard output captured, so the tables get filled and the progress
 * text is kept for the tests to compare.
 */
#include "BuiltTables.h"

#include <gtest/gtest.h>

#include "driver/PictureSizes.h"
#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

namespace {
template <typename Builder>
std::string Capture(Builder build) {
  // gtest allows one stdout capture at a time, so a caller must not hold its own capture when this
  // runs.
  testing::internal::CaptureStdout();
  build();
  return testing::internal::GetCapturedStdout();
}
}  // namespace

const BuilderLines& BuildAllTables() {
  static const BuilderLines lines = [] {
    BuilderLines l;
    l.Polar = Capture([] { BuildPolarTables(WaveTextureSize.Width, WaveTextureSize.Height); });
    l.Ring = Capture([] { BuildRingTables(TextStripSize.Width, TextStripSize.Height); });
    l.Blur = Capture([] { BuildBlurSampleTable(); });
    l.ShadeToBlack = Capture([] { BuildShadeToBlackTable(); });
    l.ShadeToWhite = Capture([] { BuildShadeToWhiteTable(); });
    l.Intensity = Capture([] { BuildIntensityTable(); });
    return l;
  }();
  return lines;
}

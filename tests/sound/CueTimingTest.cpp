// The measuring chain of the sound server test and bench/sound/pulse_latency
// on made-up data: the click module, the playing clock of a recording, and
// the distance between the row the show acts on and the row heard.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ClickModule.h"
#include "support/CueTiming.h"

namespace {

TEST(CueTiming, EveryRowOfTheClickModuleStartsWithAClickWhereTheRowStarts) {
  const int delay = ClickDetectionDelay({});
  EXPECT_GE(delay, 0);
  EXPECT_LT(delay, 48);  // within a millisecond of the row's start
  EXPECT_DOUBLE_EQ(ClickRowMs({}) * 48.0, 2500.0);
}

// Blocks of 480 frames played one after the other at `msPerFrame`, each
// handed on as it starts to play, arriving late by up to 3 ms, some of them
// in two reads.
std::vector<CaptureStamp> Arrivals(double offsetMs, double msPerFrame) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> late(0.0, 3.0);
  std::vector<CaptureStamp> stamps;
  for (std::int64_t block = 0; block < 500; ++block) {
    const std::int64_t first = block * 480;
    const double arrival = offsetMs + msPerFrame * static_cast<double>(first) +
                           (block == 17 ? 0.0 : 0.2 + late(random));
    const auto ns = [](double ms) { return static_cast<std::int64_t>(ms * 1e6); };
    if (block % 3 == 0) {
      stamps.push_back({ns(arrival), first, first + 200});
      stamps.push_back({ns(arrival + 0.05), first + 200, first + 480});
    } else {
      stamps.push_back({ns(arrival), first, first + 480});
    }
  }
  return stamps;
}

TEST(CueTiming, PlayClockOfASinkRunsThroughTheEarliestArrivals) {
  for (double pace : {1.0 / 48.0, 1.0 / 48.0 / 1.05}) {
    SCOPED_TRACE(pace);
    const PlayClock clock = FitPlayClock(Arrivals(5000.0, pace), PlayedBy::ServerSink);
    ASSERT_TRUE(clock.Valid);
    EXPECT_NEAR(clock.MsPerFrame, pace, pace * 1e-3);
    EXPECT_NEAR(clock.At(0), 5000.0, 0.3);
    EXPECT_NEAR(clock.At(480 * 400 + 7), 5000.0 + pace * (480 * 400 + 7), 0.3);
    EXPECT_GT(clock.MedianDelayMs, 0.5);
  }
  EXPECT_FALSE(FitPlayClock({}, PlayedBy::ServerSink).Valid);
}

// SDL's disk driver: 1024 frames come as frame 1024 starts, at an uneven
// pace; the frames between two arrivals play between them.
TEST(CueTiming, PlayClockOfTheDiskDriverFollowsItsOwnPace) {
  std::vector<CaptureStamp> stamps;
  double t = 100.0;
  for (std::int64_t piece = 0; piece < 50; ++piece) {
    t += piece % 2 == 0 ? 20.0 : 22.0;
    stamps.push_back({static_cast<std::int64_t>(t * 1e6), piece * 1024, piece * 1024 + 1024});
  }
  const PlayClock clock = FitPlayClock(stamps, PlayedBy::SdlDiskDriver);
  ASSERT_TRUE(clock.Valid);
  EXPECT_NEAR(clock.At(1024), 120.0, 1e-6);
  EXPECT_NEAR(clock.At(2048 + 512), 142.0 + 10.0, 1e-6);
  EXPECT_NEAR(clock.At(3072), 162.0, 1e-6);
}

TEST(CueTiming, ErrorsOfAShowThatIsOnTimeBehindOrAhead) {
  // Rows of 60 ms heard from 1000 ms on, rows 0 to 99 of order 2 (128 rows
  // to the pattern); the show polls at 70 Hz.
  HeardRows heard;
  heard.FirstRow = 2 * 128;
  for (int k = 0; k <= 100; ++k) heard.StartMs.push_back(1000.0 + 60.0 * k);
  const double period = 1000.0 / 70.0;
  struct Case {
    const char* What;
    double Behind;  // ms the show's idea of the row is late (negative: early)
    double MaxReading;
    double MinReading;
    double MinLag;
    double MaxLag;
  } cases[] = {
      {"on time", 0.0, 0.0, 0.0, 0.0, period},
      {"30 ms behind", 30.0, 30.0, 0.0, 30.0, 30.0 + period},
      {"20 ms ahead", -20.0, 0.0, -20.0, -20.0, -20.0 + period},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<TraceEntry> trace;
    for (int i = 0; i < 400; ++i) {
      const double t = 990.0 + period * i;
      const double heardAt = t - c.Behind;  // what the show takes to be heard
      const int k = heardAt < 1000.0 ? 0 : static_cast<int>((heardAt - 1000.0) / 60.0);
      const std::uint64_t row = heard.FirstRow + static_cast<std::uint64_t>(k);
      trace.push_back({t, static_cast<std::uint64_t>(i), static_cast<std::uint32_t>(row / 128),
                       static_cast<std::uint32_t>(row % 128), 1});
    }
    const CueErrors e = MeasureCueErrors(trace, heard, 128);
    ASSERT_GT(e.Readings.size(), 350u);
    ASSERT_GT(e.RowLags.size(), 80u);
    const Figures readings = Summarise(e.Readings, false);
    const Figures lags = Summarise(e.RowLags, false);
    EXPECT_LE(readings.Max, c.MaxReading + 1e-9);
    EXPECT_GT(readings.Max, c.MaxReading - period);
    double lowest = 0;
    for (double r : e.Readings) lowest = std::min(lowest, r);
    EXPECT_GE(lowest, c.MinReading - 1e-9);
    EXPECT_LT(lowest, c.MinReading + period);
    double first = 1e9;
    for (double l : e.RowLags) first = std::min(first, l);
    EXPECT_GE(first, c.MinLag - 1e-9);
    EXPECT_LE(lags.Max, c.MaxLag + 1e-9);
    EXPECT_NEAR(lags.Mean, c.MinLag + period / 2, 1.5);
  }
}

TEST(CueTiming, TraceLinesAndTheirNotes) {
  std::vector<TraceEntry> trace;
  std::string error;
  ASSERT_TRUE(ParseTrace(
      "# zolvi trace: time_ms refresh order row scene\n12.500 3 0 7 1\n# 2 refreshes lost\n"
      "26.786 6 1 0 2\n",
      trace, error))
      << error;
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_DOUBLE_EQ(trace[1].TimeMs, 26.786);
  EXPECT_EQ(trace[1].Refresh, 6u);
  EXPECT_EQ(trace[1].Order, 1u);
  EXPECT_EQ(trace[0].Row, 7u);
  EXPECT_EQ(trace[1].Scene, 2);
  EXPECT_FALSE(ParseTrace("12.5 3 0 7 1\n12.6 4 0 7\n", trace, error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_FALSE(ParseTrace("12.5 3 0 7 1 9\n", trace, error));
}

}  // namespace

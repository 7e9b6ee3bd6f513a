/*
 * Turns a recording and a trace into timing errors, in steps that share no state. FitPlayClock
 * makes a map from recorded frames to steady-clock milliseconds out of the capture's arrival
 * stamps, and PlayClock::At reads that map, so frames found by FindClicks can become the row start
 * times that HeardRows holds. MeasureCueErrors sets those times against the entries ParseTrace
 * produced, and Summarise reduces a list of errors to a few figures.
 */
#include "support/CueTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

bool ParseTrace(const std::string& text, std::vector<TraceEntry>& out, std::string& error) {
  out.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    TraceEntry e;
    std::istringstream fields(line);
    unsigned long long refresh = 0;
    std::string extra;
    // Reading a sixth field has to fail: "10.5 3 0 4 1" is accepted, the same line with " x" after
    // it is not. On an error the entries read before the bad line stay in `out`.
    if (!(fields >> e.TimeMs >> refresh >> e.Order >> e.Row >> e.Scene) || (fields >> extra)) {
      error = "line " + std::to_string(number) + " is not 'time refresh order row scene': " + line;
      return false;
    }
    e.Refresh = refresh;
    out.push_back(e);
  }
  return true;
}

std::vector<std::int64_t> FindClicks(const std::vector<std::int16_t>& stereo, int threshold,
                                     int quietFrames) {
  std::vector<std::int64_t> clicks;
  // Far enough back for a loud frame 0 to count as a click: with quietFrames 100 this is -101, and
  // 0 + 101 is above 100.
  std::int64_t lastLoud = -static_cast<std::int64_t>(quietFrames) - 1;
  const std::int64_t frames = static_cast<std::int64_t>(stereo.size() / 2);
  for (std::int64_t f = 0; f < frames; ++f) {
    const int level = std::max(std::abs(int{stereo[2 * f]}), std::abs(int{stereo[2 * f + 1]}));
    if (level < threshold) continue;
    // With quietFrames 100 and the last loud frame at 500, a loud frame 600 still belongs to the
    // old click (99 quiet frames between) and 601 begins a new one. lastLoud moves on at each loud
    // frame, so a long click is reported once.
    if (f - lastLoud > quietFrames) clicks.push_back(f);
    lastLoud = f;
  }
  return clicks;
}

int PeakLevel(const std::vector<std::int16_t>& stereo) {
  int peak = 0;
  // Widened to int, since the magnitude of -32768 does not fit in 16 bits.
  for (std::int16_t s : stereo) peak = std::max(peak, std::abs(int{s}));
  return peak;
}

double PlayClock::At(std::int64_t frame) const {
  const double f = static_cast<double>(frame);
  if (Knots.size() < 2)
    return Knots.empty() ? 0 : Knots.front().second + MsPerFrame * (f - Knots.front().first);
  auto upper =
      std::upper_bound(Knots.begin(), Knots.end(), f,
                       [](double v, const std::pair<double, double>& k) { return v < k.first; });
  // Both ends are pulled in so that `upper` and the knot before it exist, and times outside the
  // knots go on along the nearest pair. With knots (0, 0), (480, 10), (960, 22), frame 1440 gives
  // 10 + 12 * 960 / 480 = 34 ms. The knots must be sorted by frame, and neighbours must differ in
  // frame, because their distance is the divisor.
  if (upper == Knots.begin()) ++upper;
  if (upper == Knots.end()) --upper;
  const auto& [f1, t1] = *upper;
  const auto& [f0, t0] = *(upper - 1);
  return t0 + (t1 - t0) * (f - f0) / (f1 - f0);
}

PlayClock FitPlayClock(const std::vector<CaptureStamp>& stamps, PlayedBy output) {
  // Reads that come within a millisecond of the one before are pieces of
  // the same block.
  struct Piece {
    double ArrivalMs;
    double Frame;  // the frame that starts to play as the piece comes
  };
  std::vector<Piece> pieces;
  // Makes the first stamp open a piece, so pieces.back() is not reached while the vector is empty.
  double lastMs = -1e300;
  const bool atEnd = output == PlayedBy::SdlDiskDriver;
  for (const CaptureStamp& s : stamps) {
    const double ms = static_cast<double>(s.ArrivalNs) / 1e6;
    if (ms - lastMs > 1.0)
      pieces.push_back({ms, static_cast<double>(atEnd ? s.EndFrame : s.FirstFrame)});
    else if (atEnd)
      pieces.back().Frame = static_cast<double>(s.EndFrame);
    // Compared with the previous read, not with the start of the piece: reads at 10.0, 10.8 and
    // 11.6 ms form one piece that arrived at 10.0.
    lastMs = ms;
  }
  PlayClock clock;
  // Too few pieces for a fit leave Valid false, which the caller has to check before using the
  // times.
  if (pieces.size() < 10) return clock;
  // The pace, by least squares over all pieces (the delays average out)...
  double mx = 0, my = 0;
  for (const Piece& p : pieces) {
    mx += p.Frame;
    my += p.ArrivalMs;
  }
  mx /= static_cast<double>(pieces.size());
  my /= static_cast<double>(pieces.size());
  double sxy = 0, sxx = 0;
  for (const Piece& p : pieces) {
    sxy += (p.Frame - mx) * (p.ArrivalMs - my);
    sxx += (p.Frame - mx) * (p.Frame - mx);
  }
  // The slope divides by sxx, which is zero when all pieces have the same frame.
  if (sxx <= 0) return clock;
  clock.MsPerFrame = sxy / sxx;
  // ...then the line moved down to the piece that came soonest: no piece
  // can come before it is played.
  std::vector<double> over;
  // Each value is where a line of the fitted pace through that piece meets frame 0. The smallest
  // gives the line that no piece lies below: from 5.0, 5.4 and 7.0 the line starts at 5.0 and the
  // median delay is 0.4 ms.
  for (const Piece& p : pieces) over.push_back(p.ArrivalMs - clock.MsPerFrame * p.Frame);
  std::sort(over.begin(), over.end());
  clock.MedianDelayMs = over[over.size() / 2] - over.front();
  if (output == PlayedBy::ServerSink) {
    // Two points are enough for a straight line, as At extends it both ways.
    for (const Piece* p : {&pieces.front(), &pieces.back()})
      clock.Knots.push_back({p->Frame, over.front() + clock.MsPerFrame * p->Frame});
  } else {
    // Here the arrivals themselves are the playing times, so uneven steps are kept; the fit
    // supplies just the pace and the median delay.
    for (const Piece& p : pieces) clock.Knots.push_back({p.Frame, p.ArrivalMs});
  }
  clock.Valid = true;
  return clock;
}

CueErrors MeasureCueErrors(const std::vector<TraceEntry>& trace, const HeardRows& heard,
                           int rowsPerPattern) {
  CueErrors e;
  const std::vector<double>& h = heard.StartMs;
  if (h.size() < 2) return e;
  // Signed, so that rows before the first heard one come out negative. With 64 rows per pattern,
  // order 2 row 5 is row 133; if FirstRow is 130, the index is 3.
  const auto rowIndex = [&](const TraceEntry& t) -> long long {
    const long long row = static_cast<long long>(t.Order) * rowsPerPattern + t.Row;
    return row - static_cast<long long>(heard.FirstRow);
  };
  // The last click only closes the row before it.
  const long long known = static_cast<long long>(h.size()) - 1;
  for (const TraceEntry& t : trace) {
    if (t.TimeMs < h.front() || t.TimeMs >= h.back()) continue;
    const long long k = rowIndex(t);
    double error;
    if (k < 0) {
      error = t.TimeMs - h.front();  // a row that was over before anything was heard
    } else if (k >= known) {
      error = t.TimeMs - h.back();  // ahead of everything heard so far
    } else if (t.TimeMs < h[static_cast<std::size_t>(k)]) {
      // With row starts 0, 125, 250 and 375, acting on row 1 at 120 ms gives 120 - 125 = -5
      // (ahead), and at 260 ms gives 260 - 250 = 10 (behind).
      error = t.TimeMs - h[static_cast<std::size_t>(k)];
    } else if (t.TimeMs >= h[static_cast<std::size_t>(k + 1)]) {
      error = t.TimeMs - h[static_cast<std::size_t>(k + 1)];
    } else {
      error = 0;
    }
    e.Readings.push_back(error);
  }
  // `next` moves forward alone, so the row numbers in the trace must not go back. It stops at the
  // first entry that has reached row k; if the show skipped k, that is an entry of a later row.
  std::size_t next = 0;
  for (long long k = 1; k < known; ++k) {
    while (next < trace.size() && rowIndex(trace[next]) < k) ++next;
    if (next >= trace.size()) break;
    // Only rows whose every refresh is in the trace: one before the row
    // came and one after.
    if (next == 0) continue;
    e.RowLags.push_back(trace[next].TimeMs - h[static_cast<std::size_t>(k)]);
  }
  return e;
}

Figures Summarise(std::vector<double> values, bool magnitudes) {
  Figures f;
  if (values.empty()) return f;
  if (magnitudes)
    for (double& v : values) v = std::fabs(v);
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  f.Count = values.size();
  f.Mean = sum / static_cast<double>(values.size());
  // The 95th percentile by rank: for 30 values, 28.5 rounds up to 29, so index 28, the second
  // largest. A single value gives index 0.
  const std::size_t at =
      std::min(values.size() - 1,
               static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(values.size()))) - 1);
  f.P95 = values[at];
  // Without `magnitudes` this is the largest signed value, so a big negative error does not show
  // here.
  f.Max = values.back();
  return f;
}

#include "driver/SongReach.h"

#include <cstdio>

// The cues that end scenes, with the thresholds the display-frame callback
// tests them on (CueTimes.h); a test checks the scenes against the loops the
// runner follows.
const SceneEndCue SceneEndCues[SceneEndCueCount] = {
    {1, "CueTitleIn", TitleInFrom, TitleInUntil},
    {2, "CueCredits", CreditsFrom, 0},
    {7, "CueScrollerEnd", ScrollerEndFrom, ScrollerEndUntil},
    {8, "CueBlurEnd", BlurEndFrom, 0},
    {9, "CueRingsEnd", RingsEndFrom, 0},
    {10, "CueMorphEnd", MorphEndFrom, 0},
};

const SceneEndCue* EndCueOfScene(int scene) {
  for (const SceneEndCue& cue : SceneEndCues)
    if (cue.Scene == scene) return &cue;
  return nullptr;
}

bool CueHoldsAt(const SceneEndCue& cue, std::uint32_t order, std::uint32_t row) {
  const std::uint32_t time = MusicTimeAt(order, row);
  return time >= cue.From && (cue.Until == 0 || time < cue.Until);
}

namespace {

constexpr std::uint64_t WordRange = std::uint64_t{1} << 32;

std::uint32_t RowsOfOrder(const SongLayout& song, std::size_t order) {
  const std::uint32_t pattern = song.Orders[order];
  return pattern < song.PatternRows.size() ? song.PatternRows[pattern] : 0;
}

// The first row in [firstRow, rowCount) of `order` at which the cue holds,
// or -1. Works on whole row ranges, so that long patterns cost nothing: the
// times of consecutive rows are consecutive, except where they pass the end
// of the 32-bit range and wrap to 0.
std::int64_t FirstRowWithCue(const SceneEndCue& cue, std::uint64_t order, std::uint32_t firstRow,
                             std::uint32_t rowCount) {
  if (firstRow >= rowCount) return -1;
  const std::uint64_t windowEnd = cue.Until == 0 ? WordRange : cue.Until;
  std::uint64_t start = order * RowsPerPosition + firstRow;  // unwrapped time of firstRow
  std::uint64_t left = rowCount - firstRow;
  std::uint64_t rowsBefore = 0;
  while (left > 0) {
    const std::uint64_t offset = start % WordRange;
    const std::uint64_t piece = left < WordRange - offset ? left : WordRange - offset;
    // Times offset .. offset + piece - 1, without a wrap in between.
    const std::uint64_t low = offset > cue.From ? offset : cue.From;
    const std::uint64_t high = offset + piece < windowEnd ? offset + piece : windowEnd;
    if (low < high) return static_cast<std::int64_t>(firstRow + rowsBefore + (low - offset));
    start += piece;
    left -= piece;
    rowsBefore += piece;
  }
  return -1;
}

struct Cursor {
  std::size_t Order;
  std::uint32_t Row;
};

// From the cursor to the end of the order list, then once round the loop:
// after that the song only repeats what was searched.
bool FindCue(const SongLayout& song, std::size_t loopOrder, const SceneEndCue& cue,
             Cursor& cursor) {
  const std::size_t count = song.Orders.size();
  for (std::size_t o = cursor.Order; o < count; ++o) {
    const std::int64_t row =
        FirstRowWithCue(cue, o, o == cursor.Order ? cursor.Row : 0, RowsOfOrder(song, o));
    if (row >= 0) {
      cursor = {o, static_cast<std::uint32_t>(row)};
      return true;
    }
  }
  for (std::size_t o = loopOrder; o < count; ++o) {
    const std::int64_t row = FirstRowWithCue(cue, o, 0, RowsOfOrder(song, o));
    if (row >= 0) {
      cursor = {o, static_cast<std::uint32_t>(row)};
      return true;
    }
  }
  return false;
}

void ExplainWhy(const SongLayout& song, std::size_t startOrder, std::size_t loopOrder,
                SongReach& reach) {
  const std::size_t count = song.Orders.size();
  reach.OrderCount = static_cast<std::uint32_t>(count);
  reach.ModuleHasPatterns = !song.PatternRows.empty();
  if (count == 0) {
    reach.Cause = SongReachCause::NoOrders;
    return;
  }
  bool anyRows = false, alike = true;
  std::uint32_t commonRows = 0;
  for (std::size_t o = 0; o < count; ++o) {
    const std::uint32_t rows = RowsOfOrder(song, o);
    if (rows == 0) continue;
    if (anyRows && rows != commonRows) alike = false;
    commonRows = rows;
    anyRows = true;
  }
  reach.AllPatternsAlike = anyRows && alike;
  if (!anyRows) {
    reach.Cause = SongReachCause::NoPatterns;
    return;
  }
  if (reach.CueOrder >= count) {
    reach.Cause = SongReachCause::TooFewOrders;
    return;
  }
  reach.Pattern = song.Orders[reach.CueOrder];
  reach.Rows = RowsOfOrder(song, reach.CueOrder);
  // The orders that play at all: from the earlier of start and loop on.
  const std::size_t firstPlayed = startOrder < loopOrder ? startOrder : loopOrder;
  if (reach.Rows == 0) {
    reach.Cause = SongReachCause::OrderPlaysNothing;
  } else if (reach.CueOrder < firstPlayed) {
    reach.Cause = SongReachCause::NeverPlayed;
  } else if (reach.Rows <= reach.CueRow) {
    reach.Cause = SongReachCause::PatternTooShort;
  }
  // Otherwise the cue's first place is played after all, and only the order
  // in which the scenes wait keeps it from them: no simpler reason to give.
}

std::string Format(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

const char* Plural(std::uint32_t n) { return n == 1 ? "" : "s"; }

}  // namespace

SongReach AnalyseSongReach(const SongLayout& song, int firstScene, std::uint32_t startOrder) {
  SongReach reach;
  const std::size_t count = song.Orders.size();
  const std::size_t loopOrder = song.Restart < count ? song.Restart : 0;
  const std::size_t start = startOrder < count ? startOrder : 0;
  reach.StartOrder = static_cast<std::uint32_t>(start);
  reach.LoopOrder = static_cast<std::uint32_t>(loopOrder);
  Cursor cursor{start, 0};
  for (int scene = firstScene < 1 ? 1 : firstScene; scene <= ShowSceneCount; ++scene) {
    const SceneEndCue* cue = EndCueOfScene(scene);
    if (!cue) continue;  // ends by frame count; taken to end at once
    if (FindCue(song, loopOrder, *cue, cursor)) continue;
    reach.Scene = scene;
    reach.Cue = cue;
    reach.CueOrder = cue->From / RowsPerPosition;
    reach.CueRow = cue->From % RowsPerPosition;
    ExplainWhy(song, start, loopOrder, reach);
    return reach;
  }
  return reach;
}

std::string DescribeSongReach(const SongReach& r) {
  if (r.Scene == 0 || !r.Cue) return {};
  std::string why;
  switch (r.Cause) {
    case SongReachCause::NoOrders:
      why = "the song's order list is empty";
      break;
    case SongReachCause::NoPatterns:
      why = r.ModuleHasPatterns ? "none of the song's orders names a pattern the module holds"
                                : "the module has no patterns";
      break;
    case SongReachCause::TooFewOrders:
      why = Format("the song has only %u order%s", r.OrderCount, Plural(r.OrderCount));
      break;
    case SongReachCause::OrderPlaysNothing:
      why = Format("order %u names pattern %u, which the module does not hold", r.CueOrder,
                   r.Pattern);
      break;
    case SongReachCause::PatternTooShort:
      why = r.AllPatternsAlike ? Format("the song's patterns have %u row%s", r.Rows, Plural(r.Rows))
                               : Format("the pattern at order %u has %u row%s", r.CueOrder, r.Rows,
                                        Plural(r.Rows));
      break;
    case SongReachCause::NeverPlayed:
      why =
          Format("the song starts at order %u and loops from order %u, so it never plays order %u",
                 r.StartOrder, r.LoopOrder, r.CueOrder);
      break;
    case SongReachCause::None:
      why = "the song never gets there while the scene waits";
      break;
  }
  return why + Format(": the show will wait in scene %d for order %u row %u", r.Scene, r.CueOrder,
                      r.CueRow);
}

CSongLoopWatch::CSongLoopWatch(std::uint32_t frozenRefreshes, bool fitted)
    : FrozenRefreshes(frozenRefreshes), Fitted(fitted) {}

void CSongLoopWatch::EnterScene(int scene) {
  CurrentScene = scene;
  WaitedCue = EndCueOfScene(scene);
  CueHeard = false;
  Stuck = false;
  Frozen = false;
  StillRefreshes = 0;
  WrapTargetCount = 0;
}

bool CSongLoopWatch::Hear(std::uint32_t order, std::uint32_t row, std::uint32_t loops) {
  if (Stuck) return true;
  // A wrap: back to an earlier order, or the kit counted one (a song that
  // restarts at its own last order only shows there). Rows going back
  // within one order are not wraps: pattern loops do that.
  const bool wrapped = HeardAny && ((!Fitted && order < Last.Order) || loops > LastLoops);
  const bool moved = !HeardAny || wrapped || order != Last.Order || row != Last.Row;
  HeardAny = true;
  Last = {order, row};
  LastLoops = loops;

  if (!WaitedCue || CueHeard) return false;
  if (CueHoldsAt(*WaitedCue, order, row)) {
    CueHeard = true;
    return false;
  }
  if (wrapped) {
    for (int i = 0; i < WrapTargetCount; ++i) {
      if (WrapTargets[i].Order == order && WrapTargets[i].Row == row) {
        Stuck = true;
        StuckAt = {order, row};
        return true;
      }
    }
    // A song with more wrap targets than this is not followed further: the
    // watch would rather miss a stuck show than end one that is not.
    if (WrapTargetCount < MaxWrapTargets) WrapTargets[WrapTargetCount++] = {order, row};
  }
  StillRefreshes = moved ? 0 : StillRefreshes + 1;
  if (FrozenRefreshes != 0 && StillRefreshes >= FrozenRefreshes) {
    Stuck = true;
    Frozen = true;
    StuckAt = {order, row};
  }
  return Stuck;
}

std::string CSongLoopWatch::Describe() const {
  if (!Stuck || !WaitedCue) return {};
  const std::uint32_t cueOrder = WaitedCue->From / RowsPerPosition,
                      cueRow = WaitedCue->From % RowsPerPosition;
  if (Frozen)
    return Format(
        "the music has stopped at order %u row %u without reaching order %u row %u, which scene "
        "%d waits for (%s)",
        StuckAt.Order, StuckAt.Row, cueOrder, cueRow, CurrentScene, WaitedCue->Name);
  return Format(
      "the music has looped back to order %u without reaching order %u row %u, which scene %d "
      "waits for (%s)",
      StuckAt.Order, cueOrder, cueRow, CurrentScene, WaitedCue->Name);
}

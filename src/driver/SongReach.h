#pragma once
// Whether a song can carry the show to its end. The show's scenes wait in
// turn for cues that hold at fixed places of the song (MusicTime = order x
// 128 + row); a song whose patterns are shorter, or whose order list ends
// sooner, than those places never gives the cue, and the scene waiting for
// it runs for ever. Two views of the same question:
//   - AnalyseSongReach looks at the module's order list and pattern lengths
//     before the show starts and names the first scene that must wait for
//     ever;
//   - CSongLoopWatch follows the positions heard while the show runs and
//     tells when the music has gone all the way round without the cue the
//     current scene waits for (it also sees what the order list does not
//     show: pattern breaks, position jumps, a song that stops).
// Plain data and arithmetic only: no platform, no kit, no allocation in the
// watch.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/CueTimes.h"
#include "driver/Scenes.h"

constexpr int ShowSceneCount = SceneCount;

// The cue one scene ends on. It holds while From <= MusicTime < Until
// (Until 0: from From on), MusicTime computed in unsigned 32-bit words.
struct SceneEndCue {
  int Scene;         // 1 to 11, in show order
  const char* Name;  // the cue flag's name, e.g. "CueScrollerEnd"
  std::uint32_t From;
  std::uint32_t Until;
};

// The six scenes that end on a cue, in show order; the others (3 to 6 and
// 11) end after a number of frames.
constexpr int SceneEndCueCount = 6;
extern const SceneEndCue SceneEndCues[SceneEndCueCount];

// The cue scene `scene` (1 to 11) ends on; null for a scene that ends by
// frame count or a number out of range.
const SceneEndCue* EndCueOfScene(int scene);
bool CueHoldsAt(const SceneEndCue& cue, std::uint32_t order, std::uint32_t row);

// A song as its player walks it: the pattern of each order, the order it
// wraps to after the last one, and each pattern's number of rows. An order
// naming a pattern the module does not hold (or one of 0 rows) plays
// nothing: the player goes straight on to the next order. A restart
// position past the end wraps to order 0.
struct SongLayout {
  std::vector<std::uint32_t> Orders;
  std::uint32_t Restart = 0;
  std::vector<std::uint32_t> PatternRows;
};

// Why a scene's cue is never heard.
enum class SongReachCause {
  None,               // every cue-ended scene ends, or no simpler reason than the walk
  NoOrders,           // the order list is empty
  NoPatterns,         // no order plays any rows
  TooFewOrders,       // the cue lies past the last order
  OrderPlaysNothing,  // the order the cue lies in names no pattern the module holds
  PatternTooShort,    // the pattern at the cue's order ends before the cue's row
  NeverPlayed,        // the song neither starts nor loops early enough to play that order
};

struct SongReach {
  int Scene = 0;  // the first scene that waits for ever; 0 when none does
  const SceneEndCue* Cue = nullptr;
  SongReachCause Cause = SongReachCause::None;
  std::uint32_t CueOrder = 0;  // where the cue first holds: From / 128
  std::uint32_t CueRow = 0;    // and From % 128
  // What the cause is about, as far as it applies: the number of orders, the
  // pattern the cue's order names and its rows, whether every order that
  // plays has that same number of rows, where the song starts and loops to.
  std::uint32_t OrderCount = 0;
  std::uint32_t Pattern = 0;
  std::uint32_t Rows = 0;
  bool AllPatternsAlike = false;
  bool ModuleHasPatterns = false;
  std::uint32_t StartOrder = 0;
  std::uint32_t LoopOrder = 0;
};

// Walks the song as the show hears it: from `startOrder` (past the end: from
// order 0, as the player does) through to the last order, then round and
// round from the restart position, while scenes `firstScene` to 11 wait in
// turn. A scene that ends by frame count is taken to end at once, so the
// verdict only names a scene whose cue cannot come at all, however long the
// timed scenes last.
SongReach AnalyseSongReach(const SongLayout& song, int firstScene = 1,
                           std::uint32_t startOrder = 0);

// One line (no newline) for standard error, e.g. "the song's patterns have
// 64 rows: the show will wait in scene 7 for order 12 row 96"; empty when
// every scene ends.
std::string DescribeSongReach(const SongReach& reach);

// Follows the music while the show runs, fed once per refresh with the
// position heard. The show is stuck once the music, since the current scene
// began, has wrapped back to the same place twice without the scene's cue
// holding at any refresh between: one whole round of everything the song
// still plays has gone by without it. A wrap is the order index going back,
// or the kit's loop count moving on (which also sees a song that loops onto
// its own last order). The show is also stuck when the position has not
// moved for `frozenRefreshes` refreshes (a song that stops, or has nothing
// to play), while the scene waits for a cue.
// One caller; Hear allocates nothing and takes no lock, so it can run in
// the refresh callback.
class CSongLoopWatch {
 public:
  // A minute at 70 Hz: longer than any one row of a module can last.
  static constexpr std::uint32_t DefaultFrozenRefreshes = 70 * 60;
  // `fitted`: the places heard are fitted ones (--fit-cues), whose order
  // also goes back when the song's rows do within one of its own orders (a
  // pattern loop): then only the kit's count tells a wrap.
  explicit CSongLoopWatch(std::uint32_t frozenRefreshes = DefaultFrozenRefreshes,
                          bool fitted = false);

  // The show has moved on to `scene` (1 to 11); what the music did before
  // does not count against it.
  void EnterScene(int scene);
  // One refresh: the order and row heard and the kit's count of wraps.
  // Returns IsStuck().
  bool Hear(std::uint32_t order, std::uint32_t row, std::uint32_t loops);

  bool IsStuck() const { return Stuck; }
  int Scene() const { return CurrentScene; }
  const SceneEndCue* Cue() const { return WaitedCue; }
  // Why the show can go no further, one line without a newline, e.g. "the
  // music has looped back to order 0 without reaching order 12 row 96,
  // which scene 7 waits for (CueScrollerEnd)"; empty while not stuck.
  std::string Describe() const;

 private:
  struct Place {
    std::uint32_t Order;
    std::uint32_t Row;
  };
  static constexpr int MaxWrapTargets = 64;

  std::uint32_t FrozenRefreshes;
  bool Fitted;
  int CurrentScene = 0;
  const SceneEndCue* WaitedCue = nullptr;
  bool CueHeard = false;
  bool Stuck = false;
  bool Frozen = false;
  bool HeardAny = false;
  Place Last{0, 0};
  std::uint32_t LastLoops = 0;
  std::uint32_t StillRefreshes = 0;
  Place WrapTargets[MaxWrapTargets] = {};
  int WrapTargetCount = 0;
  Place StuckAt{0, 0};
};

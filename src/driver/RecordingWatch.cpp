#include "driver/RecordingWatch.h"

#include <atomic>
#include <cstdio>

#include "display/Display.h"
#include "driver/CueFlags.h"
#include "driver/SongReach.h"
#include "driver/sound/SoundKit.h"

namespace {

CSongLoopWatch Watch;
RecordingEnder End = nullptr;
bool Watching = false;
bool Ended = false;
// Also read for the progress line; written only by the show's thread.
std::atomic<int> CurrentScene{0};

}  // namespace

void WatchRecording(std::uint32_t frozenRefreshes, RecordingEnder end, bool fitted) {
  Watch = CSongLoopWatch(frozenRefreshes, fitted);
  End = end;
  Watching = true;
  Ended = false;
  if (CurrentScene.load() != 0) Watch.EnterScene(CurrentScene.load());
}

void ShowEntersScene(int scene) {
  // Once the show is ending (a key, or the recording's own end), the runner
  // passes through the later scenes on its way out: the show is not there.
  if (KeyPending()) return;
  CurrentScene.store(scene);
  if (Watching) Watch.EnterScene(scene);
}

void WatchRecordingRefresh() {
  if (!Watching || Ended || PlayHandle.load() == 0) return;
  KitPlayStatus status{};
  if (KitGetPlayStatus(PlayHandle.load(), &status) == 0) return;
  // The place the cues were just set from (with --fit-cues, the fitted
  // one), with the kit's count of the song's loops.
  if (!Watch.Hear(MusicPosition.load(), MusicRow.load(), status.Loops)) return;
  Ended = true;
  if (End) End("the show can go no further: " + Watch.Describe());
}

bool RecordingWasStuck() { return Ended; }

std::string WhereTheShowIs() {
  char text[64];
  std::snprintf(text, sizeof text, "scene %d, order %u row %u", CurrentScene.load(),
                MusicPosition.load(), MusicRow.load());
  return text;
}

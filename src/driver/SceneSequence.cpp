/*
 * Runs scenes in order, each drawing, presenting and updating until a key, cue flag or frame count
 * ends its loop. Scenes compose into OutputFrame, which the loop copies to Screen. A rehearsal
 * sends the same runner through between BeginRehearsal and EndRehearsal.
 */
#include "driver/SceneSequence.h"

#include "display/Display.h"
#include "driver/Buffers.h"

std::atomic<std::int32_t> RunningScene{0};

namespace {

// Both read afresh at every test: the key may come, and the flag may change
// in the display-frame callback, at any moment.
bool Ends(const SceneLoop& loop, SceneTest at) {
  if (loop.KeyTest == at && KeyPending()) return true;
  if (loop.CueTest == at && loop.EndCue != nullptr && loop.EndCue->load() != 0) return true;
  return false;
}

}  // namespace

int RunScene(const SceneEntry& scene) {
  const SceneLoop& loop = scene.Loop;
  if (scene.Start) scene.Start();
  int frames = 0;
  for (;;) {
    if (Ends(loop, SceneTest::Head)) break;
    if (loop.Wait == RetraceWait::BeforeDrawing) WaitForRetrace();
    scene.DrawFrame();
    if (loop.Wait == RetraceWait::AfterDrawing) WaitForRetrace();
    CopyPixels16(OutputFrame, Screen, ScreenWidth, ScreenHeight);
    if (scene.AfterPresent) scene.AfterPresent();
    ++frames;
    if (loop.FrameCount > 0 && frames >= loop.FrameCount) break;
    // Tested only after a frame, so a scene with both tests here presents one frame even if the
    // key or cue came earlier.
    if (Ends(loop, SceneTest::Foot)) break;
  }
  return frames;
}

void RunSceneSequence(const SceneEntry* scenes, int count, int first, void (*entering)(int scene)) {
  for (int i = first < 0 ? 0 : first; i < count; ++i) {
    // Set before `entering` and Start, so the timer thread's trace already names this scene while
    // it sets up.
    RunningScene.store(i + 1);
    if (entering) entering(i + 1);
    RunScene(scenes[i]);
  }
  RunningScene.store(0);
}

void RehearseSceneSequence(const SceneEntry* scenes, int count, void (*onRefresh)(),
                           void (*entering)(int scene)) {
  BeginRehearsal(onRefresh);
  RunSceneSequence(scenes, count, 0, entering);
  EndRehearsal();
}

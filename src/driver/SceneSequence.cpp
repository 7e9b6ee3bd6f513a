#include "driver/SceneSequence.h"

#include "display/Display.h"
#include "driver/Buffers.h"

namespace {

// Both read afresh at every test: the key may come, and the flag may change
// in the display-frame callback, at any moment.
bool Ends(const SceneEntry& scene, SceneTest at) {
  if (scene.KeyTest == at && KeyPending()) return true;
  if (scene.CueTest == at && scene.EndCue != nullptr && scene.EndCue->load() != 0) return true;
  return false;
}

}  // namespace

int RunScene(const SceneEntry& scene) {
  if (scene.Start) scene.Start();
  int frames = 0;
  for (;;) {
    if (Ends(scene, SceneTest::Head)) break;
    if (scene.Wait == RetraceWait::BeforeDrawing) WaitForRetrace();
    scene.DrawFrame();
    if (scene.Wait == RetraceWait::AfterDrawing) WaitForRetrace();
    CopyPixels16(OutputFrame, Screen, ScreenWidth, ScreenHeight);
    if (scene.AfterPresent) scene.AfterPresent();
    ++frames;
    if (scene.FrameCount > 0 && frames >= scene.FrameCount) break;
    if (Ends(scene, SceneTest::Foot)) break;
  }
  return frames;
}

void RunSceneSequence(const SceneEntry* scenes, int count, int first) {
  for (int i = first < 0 ? 0 : first; i < count; ++i) RunScene(scenes[i]);
}

#pragma once
#include <atomic>
#include <cstdint>

// The contract between the scene sequence runner and the scenes.
//
// The runner owns every loop: the key tests at the head or the foot, the cue
// tests that end a scene, the frame counts, the retrace waits and presenting
// OutputFrame. A scene supplies only what happens inside one iteration.
//
// One iteration, as the runner performs it:
//   head tests (key, cue)         -> may end the scene
//   WaitForRetrace if "before"
//   scene.DrawFrame()             composes OutputFrame
//   WaitForRetrace if "after drawing"
//   present OutputFrame to the Screen
//   scene.AfterPresent()          updates the scene's variables (may be null)
//   frame count, foot tests       -> may end the scene
enum class SceneTest { None, Head, Foot };
enum class RetraceWait { None, BeforeDrawing, AfterDrawing };

// How one scene's loop ends and is paced.
struct SceneLoop {
  SceneTest KeyTest;
  SceneTest CueTest;
  const std::atomic<std::int32_t>* EndCue;  // null when the scene ends by frame count
  int FrameCount;                           // 0 when the scene ends by its cue
  RetraceWait Wait;
};

struct SceneEntry {
  const char* Name;
  void (*Start)();         // sets the scene's variables to their start values
  void (*DrawFrame)();     // composes one frame into OutputFrame
  void (*AfterPresent)();  // runs after the frame is on screen; may be null
  SceneLoop Loop;
};

// The scene whose loop runs, numbered from 1 as the show's scenes are; 0
// before the first and after the last. Read by the refresh trace, from the
// timer thread.
extern std::atomic<std::int32_t> RunningScene;

// Runs scenes[first] to scenes[count - 1], one after the other, each loop to
// its end as its entry says. Frames are presented from OutputFrame onto the
// Screen. `entering` (may be null) hears of each scene, numbered from 1,
// before it starts.
void RunSceneSequence(const SceneEntry* scenes, int count, int first = 0,
                      void (*entering)(int scene) = nullptr);
// One scene's loop; the number of frames it presented.
int RunScene(const SceneEntry& scene);
// Runs scenes[0] to scenes[count - 1] as RunSceneSequence does, as a
// rehearsal (Display.h): seen by no one, on a clock of their own whose
// every refresh runs `onRefresh`, which is to move the music on as a whole
// run's refresh would. The scene after them then begins with what they
// leave behind: their variables, the shared buffers, the music's place.
// `entering` as for RunSceneSequence.
void RehearseSceneSequence(const SceneEntry* scenes, int count, void (*onRefresh)(),
                           void (*entering)(int scene) = nullptr);

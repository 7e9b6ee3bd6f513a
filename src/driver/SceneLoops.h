#pragma once
// How each scene's loop ends and is paced: the same for every set of scenes
// the runner is given (the show's own and the stand-ins), so it is written
// once, here. A scene set supplies only what happens inside an iteration.
#include "driver/CueFlags.h"
#include "driver/Scenes.h"

inline constexpr SceneLoop SceneLoops[SceneCount] = {
    {SceneTest::Head, SceneTest::Head, &CueTitleIn, 0, RetraceWait::BeforeDrawing},  // 1 wave disc
    {SceneTest::Head, SceneTest::Foot, &CueCredits, 0, RetraceWait::BeforeDrawing},  // 2 title
    {SceneTest::Foot, SceneTest::None, nullptr, 60,
     RetraceWait::BeforeDrawing},  // 3 title to credits 1
    {SceneTest::Head, SceneTest::None, nullptr, 61,
     RetraceWait::BeforeDrawing},  // 4 credits 1 to 2
    {SceneTest::Head, SceneTest::None, nullptr, 61,
     RetraceWait::BeforeDrawing},  // 5 credits 2 to 3
    {SceneTest::Head, SceneTest::None, nullptr, 61,
     RetraceWait::BeforeDrawing},  // 6 credits 3 to white
    {SceneTest::Foot, SceneTest::Foot, &CueScrollerEnd, 0, RetraceWait::None},  // 7 ring scroller
    {SceneTest::Foot, SceneTest::Foot, &CueBlurEnd, 0, RetraceWait::None},      // 8 radial blur
    {SceneTest::Head, SceneTest::Foot, &CueRingsEnd, 0, RetraceWait::None},     // 9 rings
    {SceneTest::Head, SceneTest::Foot, &CueMorphEnd, 0,
     RetraceWait::AfterDrawing},                                          // 10 polyhedron
    {SceneTest::Head, SceneTest::None, nullptr, 180, RetraceWait::None},  // 11 end picture
};

// The entry of scene `index` (0 to 10): its own routines with its loop.
constexpr SceneEntry SceneWith(int index, const char* name, void (*start)(), void (*draw)(),
                               void (*afterPresent)()) {
  return {name, start, draw, afterPresent, SceneLoops[index]};
}

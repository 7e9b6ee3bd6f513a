// The scene sequence of the show: for each scene, what it draws (its own
// unit) and how its loop ends and is paced.
#include "driver/CueFlags.h"
#include "driver/DissolveScenes.h"
#include "driver/MorphScene.h"
#include "driver/OpeningScenes.h"
#include "driver/RadialBlurScene.h"
#include "driver/RingsScene.h"
#include "driver/Scenes.h"
#include "driver/ScrollerScene.h"

namespace {
constexpr SceneTest NoTest = SceneTest::None;
constexpr SceneTest Head = SceneTest::Head;
constexpr SceneTest Foot = SceneTest::Foot;
constexpr RetraceWait NoWait = RetraceWait::None;
constexpr RetraceWait BeforeDrawing = RetraceWait::BeforeDrawing;
constexpr RetraceWait AfterDrawing = RetraceWait::AfterDrawing;
}  // namespace

// Columns: start, frame, after present; key test, cue test, end cue; frame
// count; retrace wait.
const SceneEntry ShowScenes[SceneCount] = {
    {"Wave disc fade-in", StartWaveDiscScene, DrawWaveDiscFrame, nullptr,
     Head, Head, &CueTitleIn, 0, BeforeDrawing},
    {"Title", StartTitleScene, DrawTitleFrame, UpdateTitleScene,
     Head, Foot, &CueCredits, 0, BeforeDrawing},
    {"Title to credits 1", StartTitleToCredits1, DrawTitleToCredits1, AdvanceCreditsDissolve,
     Foot, NoTest, nullptr, 60, BeforeDrawing},
    {"Credits 1 to credits 2", StartCredits1ToCredits2, DrawCredits1ToCredits2, AdvanceCreditsDissolve,
     Head, NoTest, nullptr, 61, BeforeDrawing},
    {"Credits 2 to credits 3", StartCredits2ToCredits3, DrawCredits2ToCredits3, AdvanceCreditsDissolve,
     Head, NoTest, nullptr, 61, BeforeDrawing},
    {"Credits 3 to white", StartCredits3ToWhite, DrawCredits3ToWhite, AdvanceCreditsDissolve,
     Head, NoTest, nullptr, 61, BeforeDrawing},
    {"Boy picture and ring scroller", StartScrollerScene, DrawScrollerFrame, AdvanceScroller,
     Foot, Foot, &CueScrollerEnd, 0, NoWait},
    {"Radial blur and panel", StartRadialBlurScene, DrawRadialBlurFrame, AdvanceRadialBlur,
     Foot, Foot, &CueBlurEnd, 0, NoWait},
    {"Rings over the logos", StartRingsScene, DrawRingsFrame, AdvanceRings,
     Head, Foot, &CueRingsEnd, 0, NoWait},
    {"Morphing polyhedron", StartMorphScene, DrawMorphFrame, AdvanceMorph,
     Head, Foot, &CueMorphEnd, 0, AfterDrawing},
    {"End picture fade-out", StartEndFade, DrawEndFade, AdvanceEndFade,
     Head, NoTest, nullptr, 180, NoWait},
};

// Derived from the cues that end the scenes before them (MusicTime =
// position x 128 + row): scene 2 starts at CueTitleIn (256, position 2),
// scene 3 at CueCredits (640, position 5), and the four timed dissolves
// after it take 243 frames, 3.5 s at 70 Hz, less than one position plays
// (a 128-row pattern), so scenes 4 to 7 start within position 5 as well. Scene 8 starts at CueScrollerEnd (1632, position 12),
// scene 9 at CueBlurEnd (1920, position 15), scene 10 at CueRingsEnd (2384,
// position 18) and scene 11 at CueMorphEnd (2944, position 23).
const int SceneStartPosition[SceneCount] = {0, 2, 5, 5, 5, 5, 5, 12, 15, 18, 23};

// The scene sequence of the show: for each scene, the routines of its own
// unit that draw it.
#include "driver/SceneLoops.h"
#include "driver/Scenes.h"
#include "driver/scenes/DissolveScenes.h"
#include "driver/scenes/MorphScene.h"
#include "driver/scenes/OpeningScenes.h"
#include "driver/scenes/RadialBlurScene.h"
#include "driver/scenes/RingsScene.h"
#include "driver/scenes/ScrollerScene.h"

// Each scene's own routines: start, frame, after present. How its loop ends
// and is paced comes from SceneLoops.
const SceneEntry ShowScenes[SceneCount] = {
    SceneWith(0, "Wave disc fade-in", StartWaveDiscScene, DrawWaveDiscFrame, nullptr),
    SceneWith(1, "Title", StartTitleScene, DrawTitleFrame, UpdateTitleScene),
    SceneWith(2, "Title to credits 1", StartTitleToCredits1, DrawTitleToCredits1,
              AdvanceCreditsDissolve),
    SceneWith(3, "Credits 1 to credits 2", StartCredits1ToCredits2, DrawCredits1ToCredits2,
              AdvanceCreditsDissolve),
    SceneWith(4, "Credits 2 to credits 3", StartCredits2ToCredits3, DrawCredits2ToCredits3,
              AdvanceCreditsDissolve),
    SceneWith(5, "Credits 3 to white", StartCredits3ToWhite, DrawCredits3ToWhite,
              AdvanceCreditsDissolve),
    SceneWith(6, "Boy picture and ring scroller", StartScrollerScene, DrawScrollerFrame,
              AdvanceScroller),
    SceneWith(7, "Radial blur and panel", StartRadialBlurScene, DrawRadialBlurFrame,
              AdvanceRadialBlur),
    SceneWith(8, "Rings over the logos", StartRingsScene, DrawRingsFrame, AdvanceRings),
    SceneWith(9, "Morphing polyhedron", StartMorphScene, DrawMorphFrame, AdvanceMorph),
    SceneWith(10, "End picture fade-out", StartEndFade, DrawEndFade, AdvanceEndFade),
};

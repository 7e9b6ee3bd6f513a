#include "driver/Scenes.h"

// Derived from the cues that end the scenes before them (MusicTime =
// position x 128 + row): scene 2 starts at CueTitleIn (256, position 2),
// scene 3 at CueCredits (640, position 5), and the four timed dissolves
// after it take 243 frames, 3.5 s at 70 Hz, less than one position plays
// (a 128-row pattern), so scenes 4 to 7 start within position 5 as well.
// Scene 8 starts at CueScrollerEnd (1632, position 12), scene 9 at
// CueBlurEnd (1920, position 15), scene 10 at CueRingsEnd (2384, position
// 18) and scene 11 at CueMorphEnd (2944, position 23).
const int SceneStartPosition[SceneCount] = {0, 2, 5, 5, 5, 5, 5, 12, 15, 18, 23};

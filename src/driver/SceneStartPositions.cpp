#include <cstdint>

#include "driver/CueTimes.h"
#include "driver/Scenes.h"

namespace {

constexpr int PositionOfCue(std::uint32_t cueTime) { return static_cast<int>(PositionOf(cueTime)); }

// The four timed dissolves after the title take 243 frames, 3.5 s at 70 Hz,
// less than one position plays (a 128-row pattern), so scenes 4 to 7 start
// within the position of CueCredits as well.
constexpr int CreditsPosition = PositionOfCue(CreditsFrom);

}  // namespace

// Each scene begins where the cue that ends the scene before it falls.
const int SceneStartPosition[SceneCount] = {
    0,                               //  1 wave disc: the start of the song
    PositionOfCue(TitleInFrom),      //  2 title
    CreditsPosition,                 //  3 title to credits 1
    CreditsPosition,                 //  4 credits 1 to 2
    CreditsPosition,                 //  5 credits 2 to 3
    CreditsPosition,                 //  6 credits 3 to white
    CreditsPosition,                 //  7 ring scroller
    PositionOfCue(ScrollerEndFrom),  //  8 radial blur
    PositionOfCue(BlurEndFrom),      //  9 rings
    PositionOfCue(RingsEndFrom),     // 10 polyhedron
    PositionOfCue(MorphEndFrom),     // 11 end picture
};

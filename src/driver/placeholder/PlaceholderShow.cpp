// Stand-in scenes for a build without the show's own: each fills the frame
// with one plain colour and ends exactly as its scene does, so that the
// whole run (music, cues, pacing, keys, shutdown) can be played and tested.
#include "driver/Buffers.h"
#include "driver/CueFlags.h"
#include "driver/Scenes.h"

namespace {

template <Pixel16 Colour>
void Fill() {
  for (int i = 0; i < FramePixels; ++i) OutputFrame[i] = Colour;
}

constexpr SceneTest Head = SceneTest::Head;
constexpr SceneTest Foot = SceneTest::Foot;
constexpr SceneTest None = SceneTest::None;
constexpr RetraceWait Before = RetraceWait::BeforeDrawing;
constexpr RetraceWait After = RetraceWait::AfterDrawing;
constexpr RetraceWait NoWait = RetraceWait::None;

}  // namespace

const SceneEntry ShowScenes[SceneCount] = {
    {"wave disc", nullptr, Fill<0x001F>, nullptr, Head, Head, &CueTitleIn, 0, Before},
    {"title", nullptr, Fill<0x07E0>, nullptr, Head, Foot, &CueCredits, 0, Before},
    {"title to credits 1", nullptr, Fill<0xF800>, nullptr, Foot, None, nullptr, 60, Before},
    {"credits 1 to 2", nullptr, Fill<0x07FF>, nullptr, Head, None, nullptr, 61, Before},
    {"credits 2 to 3", nullptr, Fill<0xF81F>, nullptr, Head, None, nullptr, 61, Before},
    {"credits 3 to white", nullptr, Fill<0xFFE0>, nullptr, Head, None, nullptr, 61, Before},
    {"ring scroller", nullptr, Fill<0x8410>, nullptr, Foot, Foot, &CueScrollerEnd, 0, NoWait},
    {"radial blur", nullptr, Fill<0x4208>, nullptr, Foot, Foot, &CueBlurEnd, 0, NoWait},
    {"rings", nullptr, Fill<0xFC00>, nullptr, Head, Foot, &CueRingsEnd, 0, NoWait},
    {"polyhedron", nullptr, Fill<0x83F0>, nullptr, Head, Foot, &CueMorphEnd, 0, After},
    {"end picture", nullptr, Fill<0xFFFF>, nullptr, Head, None, nullptr, 180, NoWait},
};

const int SceneStartPosition[SceneCount] = {0, 2, 5, 5, 5, 6, 6, 12, 15, 18, 23};

void LoadAndPrecalculate() { AllocateLateBuffers(); }

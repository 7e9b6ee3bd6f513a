// Stand-in scenes for the tests: each fills the frame with one plain colour
// and ends exactly as its scene does, so that the whole run (music, cues,
// pacing, keys, shutdown) can be played and tested without a data set.
#include "driver/Buffers.h"
#include "driver/SceneLoops.h"

namespace {

template <Pixel16 Colour>
void Fill() {
  for (int i = 0; i < FramePixels; ++i) OutputFrame[i] = Colour;
}

}  // namespace

const SceneEntry ShowScenes[SceneCount] = {
    SceneWith(0, "wave disc", nullptr, Fill<0x001F>, nullptr),
    SceneWith(1, "title", nullptr, Fill<0x07E0>, nullptr),
    SceneWith(2, "title to credits 1", nullptr, Fill<0xF800>, nullptr),
    SceneWith(3, "credits 1 to 2", nullptr, Fill<0x07FF>, nullptr),
    SceneWith(4, "credits 2 to 3", nullptr, Fill<0xF81F>, nullptr),
    SceneWith(5, "credits 3 to white", nullptr, Fill<0xFFE0>, nullptr),
    SceneWith(6, "ring scroller", nullptr, Fill<0x8410>, nullptr),
    SceneWith(7, "radial blur", nullptr, Fill<0x4208>, nullptr),
    SceneWith(8, "rings", nullptr, Fill<0xFC00>, nullptr),
    SceneWith(9, "polyhedron", nullptr, Fill<0x83F0>, nullptr),
    SceneWith(10, "end picture", nullptr, Fill<0xFFFF>, nullptr),
};

void LoadAndPrecalculate() { AllocateLateBuffers(); }

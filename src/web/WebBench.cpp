// The page's benchmark (index.html#bench): how long the loading phase and
// the tables take in the browser, and each scene's frame, drawn over and
// over with no pacing. It prints its figures to the console panel.
#include <emscripten.h>

#include <cstdio>

#include "driver/Buffers.h"
#include "driver/Scenes.h"
#include "driver/scenes/Loading.h"

namespace {

double TimeTables() {
  const double start = emscripten_get_now();
  BuildShowTables();
  return emscripten_get_now() - start;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int zolvi_web_bench(int frames) {
  AllocateWorkingBuffers();
  const double loadStart = emscripten_get_now();
  LoadAndPrecalculate();
  const double loading = emscripten_get_now() - loadStart;
  const double tables = TimeTables();
  std::printf("bench: loading phase %.1f ms (pictures and tables, first run)\n", loading);
  std::printf("bench: tables %.1f ms (built again)\n", tables);
  for (int i = 0; i < SceneCount; ++i) {
    const SceneEntry& scene = ShowScenes[i];
    if (scene.Start) scene.Start();
    // A few frames first, so that the code is compiled at its best.
    for (int n = 0; n < 10; ++n) {
      scene.DrawFrame();
      if (scene.AfterPresent) scene.AfterPresent();
    }
    const double start = emscripten_get_now();
    for (int n = 0; n < frames; ++n) {
      scene.DrawFrame();
      if (scene.AfterPresent) scene.AfterPresent();
    }
    const double each = (emscripten_get_now() - start) / frames;
    std::printf("bench: scene %d %s: %.3f ms per frame\n", i + 1, scene.Name, each);
  }
  return 0;
}

// Any bytes as a module file: loading either fails with a kit error code or
// gives a module that starts, renders and reports its position safely.
// Only the wrapper is instrumented: libopenmpt is a system library without
// coverage, so the fuzzer is blind inside it (see fuzz/README.md).
#include "driver/sound/KitErrors.h"
#include "driver/sound/ModulePlayer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  std::unique_ptr<CModulePlayer> player;
  int error = CModulePlayer::Load(data, size, player);
  if (error < 0 || error >= KitErrorCount) std::abort();
  if (error != KitOk) {
    if (player) std::abort();
    return 0;
  }
  std::int16_t buffer[2 * 1024];
  for (int order : {0, player->OrderCount() - 1}) {
    if (order < 0) continue;
    player->Start(order, true);
    for (int i = 0; i < 4; ++i) player->Render(48000, 1024, buffer);
    PlayPosition p = player->Position();
    (void)p;
  }
  return 0;
}

// The cue flags as the page sees them (window.zolviCues): the flags the
// display-frame callback set last, and the music position they came from.
// Read between two of the show's turns, so they are whole.
#include <emscripten.h>

#include <atomic>
#include <cstdint>

#include "driver/CueFlags.h"

namespace {

// In the order the page names them (web/zolvi-page.js).
const std::atomic<std::int32_t>* const Flags[] = {
    &CueTitleIn,     &CueTitlePulse, &CueTitleHold,  &CueTitleFull,  &CueSpriteFade,  &CueCredits,
    &CueSpriteEnter, &CueSpriteDim1, &CueSpriteDim2, &CueSpriteDim3, &CueSpriteLeave, &CueBoyLeave,
    &CueScrollerEnd, &CueBlurEnd,    &CueRingsEnd,   &CueMorphEnd,
};

}  // namespace

// Bit i is the i-th flag above.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zolvi_web_cue_flags() {
  std::uint32_t bits = 0;
  for (std::uint32_t i = 0; i < sizeof Flags / sizeof Flags[0]; ++i)
    if (Flags[i]->load() != 0) bits |= 1u << i;
  return bits;
}

extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zolvi_web_cue_order() { return MusicPosition.load(); }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zolvi_web_cue_row() { return MusicRow.load(); }

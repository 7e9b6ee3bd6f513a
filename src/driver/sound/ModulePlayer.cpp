#include "driver/sound/ModulePlayer.h"

#include "driver/sound/KitErrors.h"

#include <libopenmpt/libopenmpt.h>

#include <cstring>
#include <new>

namespace {
bool IsXm(openmpt_module* module) {
  const char* type = openmpt_module_get_metadata(module, "type");
  bool xm = type && std::strcmp(type, "xm") == 0;
  openmpt_free_string(type);
  return xm;
}
}  // namespace

int CModulePlayer::Load(const unsigned char* data, std::size_t size,
                        std::unique_ptr<CModulePlayer>& out, bool xmOnly) {
  out.reset();
  if (!data || size == 0) return KitErrInvalidModule;
  int error = 0;
  openmpt_module* module = openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent,
                                                              nullptr, openmpt_error_func_ignore,
                                                              nullptr, &error, nullptr, nullptr);
  if (!module)
    return error == OPENMPT_ERROR_OUT_OF_MEMORY ? KitErrOutOfMemory : KitErrInvalidModule;
  if (xmOnly && !IsXm(module)) {
    openmpt_module_destroy(module);
    return KitErrInvalidModule;
  }
  // Loop forever, back to the module's restart position, and render without
  // dither so that the same module always gives the same samples.
  openmpt_module_set_repeat_count(module, -1);
  openmpt_module_ctl_set_integer(module, "dither", 0);
  out.reset(new (std::nothrow) CModulePlayer(module));
  if (!out) {
    openmpt_module_destroy(module);
    return KitErrOutOfMemory;
  }
  return KitOk;
}

CModulePlayer::~CModulePlayer() { openmpt_module_destroy(Module); }

int CModulePlayer::OrderCount() const { return openmpt_module_get_num_orders(Module); }

std::vector<std::uint32_t> CModulePlayer::OrderRows() const {
  // The order list's marker entries, as the library hands them out.
  constexpr std::int32_t EndOfSong = 0xFFFF;
  std::vector<std::uint32_t> rows;
  const std::int32_t orders = openmpt_module_get_num_orders(Module);
  for (std::int32_t order = 0; order < orders; ++order) {
    const std::int32_t pattern = openmpt_module_get_order_pattern(Module, order);
    if (pattern == EndOfSong) break;
    const std::int32_t count = openmpt_module_get_pattern_num_rows(Module, pattern);
    rows.push_back(count > 0 ? static_cast<std::uint32_t>(count) : 0u);
  }
  return rows;
}

void CModulePlayer::Start(int order, bool loop) {
  openmpt_module_set_repeat_count(Module, loop ? -1 : 0);
  openmpt_module_set_position_order_row(Module, order, 0);
  LastOrder = openmpt_module_get_current_order(Module);
  Loops = 0;
}

void CModulePlayer::Render(int sampleRate, int frames, std::int16_t* out) {
  int done = 0;
  while (done < frames) {
    std::size_t got = openmpt_module_read_interleaved_stereo(
        Module, sampleRate, static_cast<std::size_t>(frames - done), out + 2 * done);
    if (got == 0) break;
    done += static_cast<int>(got);
  }
  // Rendering only stops early on an internal failure; the rest is silence.
  if (done < frames) std::memset(out + 2 * done, 0, sizeof(std::int16_t) * 2 * (frames - done));
  // The order index only goes back when the song wraps to its restart
  // position (or jumps back, which in a looping song is the same thing).
  std::int32_t order = openmpt_module_get_current_order(Module);
  if (order < LastOrder) ++Loops;
  LastOrder = order;
}

PlayPosition CModulePlayer::Position() const {
  PlayPosition p;
  p.Order = static_cast<std::uint32_t>(openmpt_module_get_current_order(Module));
  p.Pattern = static_cast<std::uint32_t>(openmpt_module_get_current_pattern(Module));
  p.Row = static_cast<std::uint32_t>(openmpt_module_get_current_row(Module));
  p.Loops = Loops;
  return p;
}

#include "driver/sound/ModulePlayer.h"

#include "driver/XmSongLayout.h"
#include "driver/sound/KitErrors.h"

#include <libopenmpt/libopenmpt.h>

#include <cstring>
#include <new>
#include <string>

namespace {
bool IsXm(openmpt_module* module) {
  const char* type = openmpt_module_get_metadata(module, "type");
  bool xm = type && std::strcmp(type, "xm") == 0;
  openmpt_free_string(type);
  return xm;
}

std::string CellText(openmpt_module* module, std::int32_t pattern, std::int32_t row,
                     std::int32_t channel, int command) {
  const char* text =
      openmpt_module_format_pattern_row_channel_command(module, pattern, row, channel, command);
  std::string copy = text ? text : "";
  openmpt_free_string(text);
  return copy;
}
}  // namespace

void CModulePlayer::ReadLayout(const unsigned char* data, std::size_t size) {
  const std::int32_t orders = openmpt_module_get_num_orders(Module);
  const std::int32_t patterns = openmpt_module_get_num_patterns(Module);
  for (std::int32_t o = 0; o < orders; ++o) {
    const std::int32_t pattern = openmpt_module_get_order_pattern(Module, o);
    Song.Orders.push_back(pattern < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(pattern));
  }
  for (std::int32_t p = 0; p < patterns; ++p) {
    const std::int32_t rows = openmpt_module_get_pattern_num_rows(Module, p);
    Song.PatternRows.push_back(rows < 0 ? 0u : static_cast<std::uint32_t>(rows));
  }
  // The player does not tell where the song loops to; the XM header does.
  XmSongInfo header;
  const XmLayoutStatus status = ReadXmSongLayout(data, size, header);
  if (status == XmLayoutStatus::Ok || status == XmLayoutStatus::PatternsCutShort ||
      status == XmLayoutStatus::SamplesCutShort)
    Song.Restart = header.Restart;
  LoopsInPattern.assign(static_cast<std::size_t>(patterns > 0 ? patterns : 0), -1);
}

// A pattern loop (E6x in MOD and XM, SBx in S3M and IT, x not 0) sends the
// rows of one order back on purpose, a few times; without one, rows that go
// back within one order can only be the song wrapping onto that same order.
// Looked at only when that happens, once per pattern.
bool CModulePlayer::PatternLoopsBack(std::int32_t pattern) {
  if (pattern < 0 || static_cast<std::size_t>(pattern) >= LoopsInPattern.size()) return false;
  signed char& known = LoopsInPattern[static_cast<std::size_t>(pattern)];
  if (known >= 0) return known != 0;
  known = 0;
  const std::int32_t rows = openmpt_module_get_pattern_num_rows(Module, pattern);
  const std::int32_t channels = openmpt_module_get_num_channels(Module);
  for (std::int32_t row = 0; row < rows && known == 0; ++row) {
    for (std::int32_t channel = 0; channel < channels; ++channel) {
      const std::string effect =
          CellText(Module, pattern, row, channel, OPENMPT_MODULE_COMMAND_EFFECT);
      if (effect != "E" && effect != "S") continue;
      const std::string value =
          CellText(Module, pattern, row, channel, OPENMPT_MODULE_COMMAND_PARAMETER);
      const char loop = effect == "E" ? '6' : 'B';
      if (value.size() == 2 && (value[0] == loop || value[0] == loop + ('a' - 'A')) &&
          value[1] != '0') {
        known = 1;
        break;
      }
    }
  }
  return known != 0;
}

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
  out->ReadLayout(data, size);
  out->File.assign(data, data + size);
  return KitOk;
}

CModulePlayer::~CModulePlayer() { openmpt_module_destroy(Module); }

int CModulePlayer::OrderCount() const { return openmpt_module_get_num_orders(Module); }

std::vector<std::uint32_t> CModulePlayer::OrderRows() const {
  // The order list's end-of-song marker, as the library hands it out.
  constexpr std::uint32_t EndOfSong = 0xFFFF;
  std::vector<std::uint32_t> rows;
  for (const std::uint32_t pattern : Song.Orders) {
    if (pattern == EndOfSong) break;
    rows.push_back(pattern < Song.PatternRows.size() ? Song.PatternRows[pattern] : 0u);
  }
  return rows;
}

std::vector<std::uint32_t> CModulePlayer::PlayedOrderRows() const {
  std::vector<std::uint32_t> rows = OrderRows();
  int error = 0;
  openmpt_module* copy = openmpt_module_create_from_memory2(
      File.data(), File.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
      nullptr, &error, nullptr, nullptr);
  if (!copy) return rows;
  // Played once, the library ends the song where it would go back. Only the
  // position matters: the lowest rate, in pieces shorter than any row (a
  // row lasts 10 ms at the fastest), for at most an hour of song.
  openmpt_module_set_repeat_count(copy, 0);
  constexpr std::int32_t Rate = 8000;
  constexpr std::size_t Piece = 64;
  constexpr long MostPieces = 3600L * Rate / static_cast<long>(Piece);
  std::int16_t scratch[2 * Piece];
  std::vector<bool> played(rows.size(), false);
  std::int32_t last = 0;
  for (long piece = 0; piece < MostPieces; ++piece) {
    const std::int32_t order = openmpt_module_get_current_order(copy);
    if (order < last) break;  // gone back: the one pass is over
    if (order >= 0 && static_cast<std::size_t>(order) < played.size())
      played[static_cast<std::size_t>(order)] = true;
    last = order;
    if (openmpt_module_read_interleaved_stereo(copy, Rate, Piece, scratch) == 0) break;
  }
  openmpt_module_destroy(copy);
  std::vector<std::uint32_t> reached = rows;
  for (std::size_t o = 0; o < reached.size(); ++o)
    if (!played[o]) reached[o] = 0;
  // A song that plays none of its rows this way is left as its list says.
  for (const std::uint32_t r : reached)
    if (r != 0) return reached;
  return rows;
}

void CModulePlayer::Start(int order, bool loop) {
  openmpt_module_set_repeat_count(Module, loop ? -1 : 0);
  openmpt_module_set_position_order_row(Module, order, 0);
  LastOrder = openmpt_module_get_current_order(Module);
  LastRow = openmpt_module_get_current_row(Module);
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
  // position (or jumps back, which in a looping song is the same thing). A
  // song that wraps onto the order it ends in (a song of one order, or one
  // that restarts at its last) only shows it by its rows going back.
  const std::int32_t order = openmpt_module_get_current_order(Module);
  const std::int32_t row = openmpt_module_get_current_row(Module);
  if (order < LastOrder || (order == LastOrder && row < LastRow &&
                            !PatternLoopsBack(openmpt_module_get_current_pattern(Module))))
    ++Loops;
  LastOrder = order;
  LastRow = row;
}

PlayPosition CModulePlayer::Position() const {
  PlayPosition p;
  p.Order = static_cast<std::uint32_t>(openmpt_module_get_current_order(Module));
  p.Pattern = static_cast<std::uint32_t>(openmpt_module_get_current_pattern(Module));
  p.Row = static_cast<std::uint32_t>(openmpt_module_get_current_row(Module));
  p.Loops = Loops;
  return p;
}

#pragma once
// One loaded module and its playback state: rendering, position and the
// number of times the song has wrapped around to its restart position.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "driver/SongReach.h"
#include "driver/sound/PlayPosition.h"

struct openmpt_module;

class CModulePlayer {
 public:
  // Parses a module file held in memory. Returns a kit error code (0 on
  // success). With `xmOnly` only XM modules are accepted; without, any
  // format the module library reads (MOD, S3M, IT, ...).
  static int Load(const unsigned char* data, std::size_t size, std::unique_ptr<CModulePlayer>& out,
                  bool xmOnly = true);
  ~CModulePlayer();
  CModulePlayer(const CModulePlayer&) = delete;
  CModulePlayer& operator=(const CModulePlayer&) = delete;

  int OrderCount() const;
  // The song as the player walks it: each order's pattern and each
  // pattern's rows as the player has them, and the restart position from
  // the XM header (0 when the header does not give one).
  const SongLayout& Layout() const { return Song; }
  // The rows of the pattern each order plays, in order-list order, up to
  // the end of the song (an end-of-song marker or the last order); 0 for an
  // order that plays no pattern (a skip marker, a pattern the module does
  // not hold).
  std::vector<std::uint32_t> OrderRows() const;
  // The same, as the song plays once through from its first order: an order
  // it does not reach before it first goes back counts no rows (a jump back
  // before the end of the list, as a file holding several tunes has, or an
  // order a jump skips). Found by playing a copy of the module, unheard.
  std::vector<std::uint32_t> PlayedOrderRows() const;
  // Rewinds to row 0 of the given order and clears the loop count. A looped
  // song wraps to its restart position at the end; otherwise it falls silent.
  void Start(int order, bool loop);
  // Renders exactly `frames` stereo frames (interleaved, 16-bit).
  void Render(int sampleRate, int frames, std::int16_t* out);
  PlayPosition Position() const;

 private:
  explicit CModulePlayer(openmpt_module* module) : Module(module) {}
  void ReadLayout(const unsigned char* data, std::size_t size);
  bool PatternLoopsBack(std::int32_t pattern);

  openmpt_module* Module;
  std::vector<unsigned char> File;  // the module's bytes, for PlayedOrderRows
  SongLayout Song;
  // Per pattern: -1 not yet looked at, 0 no pattern loop in it, 1 one.
  std::vector<signed char> LoopsInPattern;
  std::int32_t LastOrder = 0;
  std::int32_t LastRow = 0;
  std::uint32_t Loops = 0;
};

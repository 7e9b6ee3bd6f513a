#pragma once
// One loaded XM module and its playback state: rendering, position and the
// number of times the song has wrapped around to its restart position.
#include <cstddef>
#include <cstdint>
#include <memory>

struct openmpt_module;

struct PlayPosition {
  std::uint32_t Order = 0;
  std::uint32_t Pattern = 0;
  std::uint32_t Row = 0;
  std::uint32_t Loops = 0;
};

class ModulePlayer {
 public:
  // Parses an XM file held in memory. Returns a kit error code (0 on
  // success); only XM modules are accepted.
  static int Load(const unsigned char* data, std::size_t size, std::unique_ptr<ModulePlayer>& out);
  ~ModulePlayer();
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  int OrderCount() const;
  // Rewinds to row 0 of the given order and clears the loop count. A looped
  // song wraps to its restart position at the end; otherwise it falls silent.
  void Start(int order, bool loop);
  // Renders exactly `frames` stereo frames (interleaved, 16-bit).
  void Render(int sampleRate, int frames, std::int16_t* out);
  PlayPosition Position() const;

 private:
  explicit ModulePlayer(openmpt_module* module) : Module(module) {}
  openmpt_module* Module;
  std::int32_t LastOrder = 0;
  std::uint32_t Loops = 0;
};

// Any bytes as a music file: the kind is named, the XM song layout read
// within the bytes, and what is read goes through the reach analysis and
// the loop watch, whose verdicts must agree with what they were given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/ModuleKind.h"
#include "driver/SongReach.h"
#include "driver/XmSongLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ModuleIdentity id = IdentifyModule(data, size);
  const std::string said = DescribeModuleIdentity(id);
  if ((id.Kind == ModuleKind::Xm) != said.empty()) std::abort();

  XmSongInfo info;
  const XmLayoutStatus status = ReadXmSongLayout(data, size, info);
  if ((status == XmLayoutStatus::NotXm) != (id.Kind != ModuleKind::Xm)) std::abort();
  if (info.Song.PatternRows.size() != info.PatternsRead) std::abort();
  for (std::uint32_t rows : info.Song.PatternRows)
    if (rows == 0 || rows > 1024) std::abort();

  // The start order and first scene from the input's last bytes.
  const int firstScene = size > 0 ? 1 + data[size - 1] % ShowSceneCount : 1;
  const std::uint32_t start = size > 1 ? data[size - 2] : 0;
  const SongReach reach = AnalyseSongReach(info.Song, firstScene, start);
  const std::string line = DescribeSongReach(reach);
  if ((reach.Scene == 0) != line.empty()) std::abort();
  if (reach.Scene != 0 && (reach.Scene < firstScene || !EndCueOfScene(reach.Scene))) std::abort();

  // The bytes as positions heard, two bytes a refresh.
  CSongLoopWatch watch(64);
  watch.EnterScene(firstScene);
  std::uint32_t loops = 0;
  for (std::size_t i = 0; i + 1 < size && i < 4096; i += 2) {
    if (data[i] & 0x80) ++loops;
    if (watch.Hear(data[i] & 0x1F, data[i + 1], loops) && watch.Describe().empty()) std::abort();
  }
  return 0;
}

#include "driver/sound/SoundKit.h"

#include "base/FileOperations.h"
#include "driver/SongReach.h"
#include "driver/sound/ChunkRenderer.h"
#include "driver/sound/KitErrors.h"
#include "driver/sound/ModulePlayer.h"
#include "driver/sound/PeriodSplitter.h"
#include "driver/sound/RecordingOutput.h"
#include "driver/sound/RefreshTimer.h"
#include "driver/sound/SetupScreen.h"
#include "driver/sound/SilentOutput.h"
#include "driver/sound/SoundOutput.h"
#include "driver/sound/SoundPlatform.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct KitModule {
  std::vector<unsigned char> File;  // for an output that plays it in a player of its own
  std::unique_ptr<CModulePlayer> Player;
};

namespace {
enum class OutputChoice { SystemDefault, NamedDevice, NoSound };

// Modules larger than this are not music: refuse them rather than read a
// device or a huge file into memory.
constexpr long MaxModuleBytes = 256L * 1024 * 1024;

// The last error is kept for each thread apart: a status query that fails
// in the timer callback must not replace the error that the main thread is
// about to report.
thread_local int LastError = KitOk;

// The kit's state. The main thread owns all of it; the timer thread and an
// output's own threads only reach the output (which is safe for them) and
// the atomics.
struct Kit {
  KitSettings Settings;
  std::atomic<bool> Open{false};
  std::atomic<int> PlayingHandle{0};
  OutputChoice Choice = OutputChoice::SystemDefault;
  std::string DeviceName;
  // Should the process end without KitClose, the members go in reverse
  // order: the timer thread first, then the output and its threads, and
  // the modules they play only after all of them.
  std::vector<std::unique_ptr<KitModule>> Modules;
  std::unique_ptr<CSoundOutput> Output;
  CRecordingOutput* Recording = nullptr;     // the output, in virtual time
  CSoundPlatform* OutputPlatform = nullptr;  // asked for the output; released at the end
  KitModule* Playing = nullptr;
  bool PlayingLooped = false;
  int NextHandle = 1;
  CRefreshTimer Timer;
  bool TimerSet = false;
  std::uint32_t TimerRate = 0;
  KitCallback Before = nullptr;
  KitCallback At = nullptr;
  KitCallback After = nullptr;
  // The kit's own clock: virtual time, and any rehearsal.
  std::unique_ptr<CPeriodSplitter> VirtualPeriods;
  std::uint32_t VirtualRate = 0;
  std::vector<std::int16_t> VirtualBuffer;
  KitAudioSink Sink = nullptr;
  void* SinkUser = nullptr;
  // A rehearsal: from KitStartup (when the settings ask for one) until
  // KitEndRehearsal. The music plays on this renderer, heard by no one.
  std::atomic<bool> Rehearsing{false};
  std::unique_ptr<CChunkRenderer> RehearsalRenderer;
};

Kit& TheKit() {
  static Kit kit;
  return kit;
}

int Fail(int code) {
  LastError = code;
  return 0;
}

KitModule* FindModule(KitModule* module) {
  for (auto& m : TheKit().Modules)
    if (m.get() == module) return module;
  return nullptr;
}

void StopPlaying() {
  Kit& kit = TheKit();
  kit.PlayingHandle.store(0);
  if (kit.RehearsalRenderer) kit.RehearsalRenderer->SetPlayer(nullptr);
  if (kit.Output && kit.Playing && !kit.Rehearsing.load()) kit.Output->Stop();
  kit.Playing = nullptr;
}

int OpenOutput() {
  Kit& kit = TheKit();
  const int rate = static_cast<int>(kit.Settings.SampleRate);
  if (kit.Settings.VirtualTime) {
    std::unique_ptr<CRecordingOutput> recording(new (std::nothrow) CRecordingOutput(rate));
    if (!recording) return KitErrOutOfMemory;
    kit.Recording = recording.get();
    kit.Output = std::move(recording);
    return KitOk;
  }
  CSoundPlatform* platform = kit.Settings.Platform;
  if (kit.Choice != OutputChoice::NoSound && platform != nullptr) {
    kit.OutputPlatform = platform;
    std::string reason;
    const int error = platform->OpenOutput(
        kit.Choice == OutputChoice::NamedDevice ? kit.DeviceName : std::string(), rate, kit.Output,
        reason);
    if (error == KitOk) return KitOk;
    // A chosen device that does not open is an error; the default output
    // failing only means that this machine has no sound.
    if (kit.Choice == OutputChoice::NamedDevice) return error;
    std::fprintf(stderr, "No sound output could be opened (%s); playing without sound.\n",
                 reason.c_str());
  }
  std::unique_ptr<CSilentOutput> silent(new (std::nothrow) CSilentOutput(rate));
  if (!silent) return KitErrOutOfMemory;
  if (!silent->Open()) return KitErrOutOfResources;
  kit.Output = std::move(silent);
  return KitOk;
}

void ReleasePlatform() {
  Kit& kit = TheKit();
  if (kit.OutputPlatform != nullptr) kit.OutputPlatform->Release();
  kit.OutputPlatform = nullptr;
}

// Reads a whole file; a kit error code on failure. Only a regular file: a
// pipe would block the read, a device never end it.
int ReadModuleFile(const char* fileName, std::vector<unsigned char>& bytes) {
  const FileHandle handle = OpenRegularForReading(fileName);
  if (!handle) return KitFileOpenError(errno);
  std::FILE* file = handle.get();
  unsigned char block[65536];
  for (;;) {
    std::size_t got = std::fread(block, 1, sizeof block, file);
    if (got > 0) {
      if (static_cast<long>(bytes.size() + got) > MaxModuleBytes) return KitErrInvalidModule;
      bytes.insert(bytes.end(), block, block + got);
    }
    if (got < sizeof block) break;
  }
  if (std::ferror(file)) return errno == EISDIR ? KitErrInvalidPath : KitErrFileRead;
  return KitOk;
}

// The platform (or in virtual time the kit's clock) runs the callbacks at
// each refresh, through KitAdvanceRefresh; no timer thread.
bool TimerFromRefreshes() {
  const KitSettings& s = TheKit().Settings;
  return s.VirtualTime || s.PlatformRunsTimer;
}

std::uint32_t VirtualPeriodRate() {
  Kit& kit = TheKit();
  return kit.TimerSet ? kit.TimerRate : KitGetRefreshRate();
}

// The length of the kit's next refresh in sample frames. One count for
// virtual time and the rehearsal before it, so that the periods after a
// rehearsal are those of a whole run.
int NextClockPeriod() {
  Kit& kit = TheKit();
  std::uint32_t rate = VirtualPeriodRate();
  if (rate == 0) rate = 70000;
  if (!kit.VirtualPeriods || rate != kit.VirtualRate) {
    kit.VirtualPeriods = std::make_unique<CPeriodSplitter>(kit.Settings.SampleRate, rate);
    kit.VirtualRate = rate;
    kit.VirtualBuffer.assign(2 * kit.VirtualPeriods->MaxPeriod(), 0);
  }
  return static_cast<int>(kit.VirtualPeriods->Next());
}

void RunCallbacks() {
  Kit& kit = TheKit();
  if (!kit.TimerSet) return;
  if (kit.Before) kit.Before();
  if (kit.At) kit.At();
  if (kit.After) kit.After();
}
}  // namespace

void KitApplySettings(const KitSettings& settings) {
  KitSettings s = settings;
  if (s.SampleRate < 8000 || s.SampleRate > 192000) s.SampleRate = 48000;
  TheKit().Settings = s;
}

int KitStartup() {
  Kit& kit = TheKit();
  LastError = KitOk;
  kit.Choice = kit.Settings.NoSound || kit.Settings.VirtualTime ? OutputChoice::NoSound
                                                                : OutputChoice::SystemDefault;
  kit.DeviceName.clear();
  kit.Rehearsing.store(kit.Settings.Rehearsal);
  return 1;
}

int KitConfig() {
  Kit& kit = TheKit();
  LastError = KitOk;
  if (!kit.Settings.RunSetup || kit.Settings.VirtualTime) return 1;
  std::vector<std::string> devices;
  std::vector<std::string> entries;
  CSoundPlatform* platform = kit.Settings.Platform;
  if (platform != nullptr && platform->ListOutputs(devices)) {
    entries.push_back("System default output");
    entries.insert(entries.end(), devices.begin(), devices.end());
  }
  entries.push_back("No sound");
  int selected = kit.Choice == OutputChoice::NoSound ? static_cast<int>(entries.size()) - 1 : 0;
  std::fflush(stdout);
  SetupResult result = RunSetupScreen(STDIN_FILENO, stdout, entries, selected);
  if (result == SetupResult::Failed) return Fail(KitErrUndefined);
  if (result == SetupResult::Left) return 0;
  if (selected == static_cast<int>(entries.size()) - 1) {
    kit.Choice = OutputChoice::NoSound;
  } else if (selected == 0) {
    kit.Choice = OutputChoice::SystemDefault;
  } else {
    kit.Choice = OutputChoice::NamedDevice;
    kit.DeviceName = devices[static_cast<std::size_t>(selected - 1)];
  }
  return 1;
}

std::uint32_t KitGetRefreshRate() {
  const KitSettings& s = TheKit().Settings;
  bool ask = s.AskDisplayForRate || s.RefreshRate == 0;
  // A capture has no display to ask; it runs at the show's own rate.
  if (ask && s.VirtualTime) return 70000;
  if (ask) return s.Platform != nullptr ? s.Platform->DisplayRefreshRate() : 0;
  return s.RefreshRate;
}

int KitInit() {
  Kit& kit = TheKit();
  if (kit.Open.load()) return Fail(KitErrDeviceBusy);
  const int error = OpenOutput();
  if (error != KitOk) {
    kit.Output.reset();
    kit.Recording = nullptr;
    ReleasePlatform();
    return Fail(error);
  }
  kit.Open.store(true);
  return 1;
}

KitModule* KitLoadModule(const char* fileName) {
  Kit& kit = TheKit();
  if (!fileName) {
    Fail(KitErrInvalidArguments);
    return nullptr;
  }
  std::vector<unsigned char> bytes;
  int error = ReadModuleFile(fileName, bytes);
  std::unique_ptr<CModulePlayer> player;
  if (error == KitOk)
    error = CModulePlayer::Load(bytes.data(), bytes.size(), player, !kit.Settings.AnyModuleFormat);
  if (error != KitOk) {
    Fail(error);
    return nullptr;
  }
  auto module = std::make_unique<KitModule>();
  module->File = std::move(bytes);
  module->Player = std::move(player);
  kit.Modules.push_back(std::move(module));
  return kit.Modules.back().get();
}

int KitGetSongLayout(KitModule* module, SongLayout* layout) {
  if (!layout || !FindModule(module)) return Fail(KitErrInvalidArguments);
  *layout = module->Player->Layout();
  return 1;
}

int KitGetOrderRows(KitModule* module, std::vector<std::uint32_t>& rows) {
  rows.clear();
  if (!FindModule(module)) return Fail(KitErrInvalidArguments);
  rows = module->Player->PlayedOrderRows();
  return 1;
}

int KitSetTimerCallbacks(std::uint32_t rate, int /*displaySync*/, KitCallback before,
                         KitCallback at, KitCallback after) {
  Kit& kit = TheKit();
  if (rate == 0) return Fail(KitErrInvalidArguments);
  if (kit.TimerSet) return Fail(KitErrDeviceBusy);
  if (!TimerFromRefreshes() && !kit.Rehearsing.load() && !kit.Timer.Start(rate, before, at, after))
    return Fail(KitErrOutOfResources);
  kit.TimerSet = true;
  kit.TimerRate = rate;
  kit.Before = before;
  kit.At = at;
  kit.After = after;
  return 1;
}

int KitPlayModule(KitModule* module, int loop) {
  Kit& kit = TheKit();
  if (!kit.Open.load() || !kit.Output) return Fail(KitErrNoChannels);
  if (!FindModule(module)) return Fail(KitErrInvalidArguments);
  if (kit.Playing) return Fail(KitErrDeviceBusy);
  int start = kit.Settings.StartPosition;
  if (start < 0 || start >= module->Player->OrderCount()) return Fail(KitErrInvalidArguments);
  module->Player->Start(start, loop != 0);
  if (kit.Rehearsing.load()) {
    if (!kit.RehearsalRenderer) {
      kit.RehearsalRenderer.reset(new (std::nothrow)
                                      CChunkRenderer(static_cast<int>(kit.Settings.SampleRate)));
      if (!kit.RehearsalRenderer) return Fail(KitErrOutOfMemory);
    }
    kit.RehearsalRenderer->SetPlayer(module->Player.get());
  } else {
    kit.Output->Play(SoundModule{module->File, module->Player.get()}, start, loop != 0);
  }
  kit.Playing = module;
  kit.PlayingLooped = loop != 0;
  int handle = kit.NextHandle;
  kit.NextHandle = kit.NextHandle == 0x7fffffff ? 1 : kit.NextHandle + 1;
  kit.PlayingHandle.store(handle);
  return handle;
}

int KitGetPlayStatus(int playHandle, KitPlayStatus* status) {
  Kit& kit = TheKit();
  if (!status) return Fail(KitErrInvalidArguments);
  if (playHandle == 0 || playHandle != kit.PlayingHandle.load()) return Fail(KitErrNotPlaying);
  // A handle that is playing has an output (set before the handle), and
  // in a rehearsal a renderer.
  PlayPosition p;
  const bool known = kit.Rehearsing.load() ? kit.RehearsalRenderer->RenderedPosition(p)
                                           : kit.Output->HeardPosition(p);
  if (!known) return Fail(KitErrNotPlaying);
  status->Position = p.Order;
  status->Pattern = p.Pattern;
  status->Row = p.Row;
  status->SyncInfo = 0;
  status->Loops = p.Loops;
  return 1;
}

int KitStopModule(int playHandle) {
  Kit& kit = TheKit();
  if (playHandle == 0 || playHandle != kit.PlayingHandle.load()) return Fail(KitErrNotPlaying);
  StopPlaying();
  return 1;
}

int KitFreeModule(KitModule* module) {
  Kit& kit = TheKit();
  if (!FindModule(module)) return Fail(KitErrInvalidArguments);
  if (kit.Playing == module) StopPlaying();
  std::erase_if(kit.Modules, [module](const auto& m) { return m.get() == module; });
  return 1;
}

int KitRemoveTimerCallbacks() {
  Kit& kit = TheKit();
  if (!kit.TimerSet) return Fail(KitErrInvalidArguments);
  kit.Timer.Stop();
  kit.TimerSet = false;
  kit.Before = kit.At = kit.After = nullptr;
  return 1;
}

int KitClose() {
  Kit& kit = TheKit();
  // Order matters: no callback may run once the state it reaches is gone.
  kit.Timer.Stop();
  kit.TimerSet = false;
  kit.Before = kit.At = kit.After = nullptr;
  StopPlaying();
  kit.Rehearsing.store(false);
  kit.RehearsalRenderer.reset();
  kit.Output.reset();
  kit.Recording = nullptr;
  kit.Modules.clear();
  ReleasePlatform();
  kit.VirtualPeriods.reset();
  kit.VirtualRate = 0;
  kit.Open.store(false);
  return 1;
}

int KitLastError() { return LastError; }

bool KitIsOpen() { return TheKit().Open.load(); }

void KitSetAudioSink(KitAudioSink sink, void* user) {
  TheKit().Sink = sink;
  TheKit().SinkUser = user;
}

void KitAdvanceRefresh() {
  Kit& kit = TheKit();
  // In a rehearsal the rehearsal's clock is the only one.
  if (!TimerFromRefreshes() || kit.Rehearsing.load()) return;
  if (kit.Settings.VirtualTime) {
    const int frames = NextClockPeriod();
    if (kit.Recording) {
      kit.Recording->Render(kit.VirtualBuffer.data(), frames);
    } else {
      std::fill(kit.VirtualBuffer.begin(), kit.VirtualBuffer.end(), 0);
    }
    if (kit.Sink) kit.Sink(kit.VirtualBuffer.data(), frames, kit.SinkUser);
  }
  RunCallbacks();
}

void KitRehearseRefresh() {
  Kit& kit = TheKit();
  if (!kit.Rehearsing.load()) return;
  const int frames = NextClockPeriod();
  // Rendered as the recording output renders it, chunk by chunk, so that
  // the player is left in the very state a whole run leaves it in.
  if (kit.RehearsalRenderer) kit.RehearsalRenderer->Render(kit.VirtualBuffer.data(), frames);
  RunCallbacks();
}

int KitEndRehearsal() {
  Kit& kit = TheKit();
  if (!kit.Rehearsing.load()) return 1;
  if (kit.RehearsalRenderer) kit.RehearsalRenderer->SetPlayer(nullptr);
  kit.Rehearsing.store(false);
  if (kit.Playing) {
    CModulePlayer* player = kit.Playing->Player.get();
    kit.Output->Play(SoundModule{kit.Playing->File, player},
                     static_cast<int>(player->Position().Order), kit.PlayingLooped);
  }
  if (kit.TimerSet && !TimerFromRefreshes() &&
      !kit.Timer.Start(kit.TimerRate, kit.Before, kit.At, kit.After))
    return Fail(KitErrOutOfResources);
  return 1;
}

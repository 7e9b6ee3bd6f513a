#include "driver/sound/SoundKit.h"

#include "driver/sound/AudioDevices.h"
#include "driver/sound/ChunkRenderer.h"
#include "driver/sound/KitErrors.h"
#include "driver/sound/ModulePlayer.h"
#include "driver/sound/PeriodSplitter.h"
#include "driver/sound/RefreshTimer.h"
#include "driver/sound/SdlOutput.h"
#include "driver/sound/SetupScreen.h"
#include "driver/sound/SilentOutput.h"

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
  std::unique_ptr<ModulePlayer> Player;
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
// output's audio thread only reach the renderer (which locks) and the atomics.
struct Kit {
  KitSettings Settings;
  std::atomic<bool> Open{false};
  std::atomic<int> PlayingHandle{0};
  OutputChoice Choice = OutputChoice::SystemDefault;
  std::string DeviceName;
  // Should the process end without KitClose, the members go in reverse
  // order: the timer thread first, then the output and its audio thread,
  // then the renderer, and the modules they play only after all of them.
  AudioSubsystem Audio;
  std::vector<std::unique_ptr<KitModule>> Modules;
  std::unique_ptr<ChunkRenderer> Renderer;
  std::unique_ptr<AudioOutput> Output;
  KitModule* Playing = nullptr;
  int NextHandle = 1;
  RefreshTimer Timer;
  bool TimerSet = false;
  std::uint32_t TimerRate = 0;
  KitCallback Before = nullptr;
  KitCallback At = nullptr;
  KitCallback After = nullptr;
  // Virtual time.
  std::unique_ptr<PeriodSplitter> VirtualPeriods;
  std::uint32_t VirtualRate = 0;
  std::vector<std::int16_t> VirtualBuffer;
  KitAudioSink Sink = nullptr;
  void* SinkUser = nullptr;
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
  if (kit.Renderer) kit.Renderer->SetPlayer(nullptr);
  kit.Playing = nullptr;
}

int OpenOutput() {
  Kit& kit = TheKit();
  if (kit.Choice != OutputChoice::NoSound) {
    std::string reason;
    int error = kit.Audio.Acquire(reason);
    if (error == KitOk) {
      auto device = std::make_unique<SdlOutput>(*kit.Renderer, kit.Settings.SampleRate);
      error =
          device->Open(kit.Choice == OutputChoice::NamedDevice ? kit.DeviceName : std::string());
      if (error == KitOk) {
        kit.Output = std::move(device);
        return KitOk;
      }
      reason = device->Reason();
    }
    // A chosen device that does not open is an error; the default output
    // failing only means that this machine has no sound.
    if (kit.Choice == OutputChoice::NamedDevice) return error;
    std::fprintf(stderr, "No sound output could be opened (%s); playing without sound.\n",
                 reason.c_str());
  }
  auto silent = std::make_unique<SilentOutput>(*kit.Renderer, kit.Settings.SampleRate);
  if (!silent->Open()) return KitErrOutOfResources;
  kit.Output = std::move(silent);
  return KitOk;
}

// Reads a whole file; a kit error code on failure.
int ReadModuleFile(const char* fileName, std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) return KitFileOpenError(errno);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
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

std::uint32_t VirtualPeriodRate() {
  Kit& kit = TheKit();
  return kit.TimerSet ? kit.TimerRate : KitGetRefreshRate();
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
  return 1;
}

int KitConfig() {
  Kit& kit = TheKit();
  LastError = KitOk;
  if (!kit.Settings.RunSetup || kit.Settings.VirtualTime) return 1;
  std::vector<std::string> devices;
  std::vector<std::string> entries;
  std::string reason;
  if (kit.Audio.Acquire(reason) == KitOk) {
    devices = ListAudioOutputs();
    entries.push_back("System default output");
    entries.insert(entries.end(), devices.begin(), devices.end());
  }
  entries.push_back("No sound");
  int selected = kit.Choice == OutputChoice::NoSound ? static_cast<int>(entries.size()) - 1 : 0;
  // The subsystem is opened again for the output itself in KitInit.
  kit.Audio.Release();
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
  if (ask) return DisplayRefreshRate();
  return s.RefreshRate;
}

int KitInit() {
  Kit& kit = TheKit();
  if (kit.Open.load()) return Fail(KitErrDeviceBusy);
  kit.Renderer.reset(new (std::nothrow) ChunkRenderer(kit.Settings.SampleRate));
  if (!kit.Renderer) return Fail(KitErrOutOfMemory);
  if (!kit.Settings.VirtualTime) {
    int error = OpenOutput();
    if (error != KitOk) {
      kit.Renderer.reset();
      kit.Audio.Release();
      return Fail(error);
    }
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
  std::unique_ptr<ModulePlayer> player;
  if (error == KitOk) error = ModulePlayer::Load(bytes.data(), bytes.size(), player);
  if (error != KitOk) {
    Fail(error);
    return nullptr;
  }
  auto module = std::make_unique<KitModule>();
  module->Player = std::move(player);
  kit.Modules.push_back(std::move(module));
  return kit.Modules.back().get();
}

int KitSetTimerCallbacks(std::uint32_t rate, int /*displaySync*/, KitCallback before,
                         KitCallback at, KitCallback after) {
  Kit& kit = TheKit();
  if (rate == 0) return Fail(KitErrInvalidArguments);
  if (kit.TimerSet) return Fail(KitErrDeviceBusy);
  if (!kit.Settings.VirtualTime && !kit.Timer.Start(rate, before, at, after))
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
  if (!kit.Open.load() || !kit.Renderer) return Fail(KitErrNoChannels);
  if (!FindModule(module)) return Fail(KitErrInvalidArguments);
  if (kit.Playing) return Fail(KitErrDeviceBusy);
  int start = kit.Settings.StartPosition;
  if (start < 0 || start >= module->Player->OrderCount()) return Fail(KitErrInvalidArguments);
  module->Player->Start(start, loop != 0);
  kit.Renderer->SetPlayer(module->Player.get());
  kit.Playing = module;
  int handle = kit.NextHandle;
  kit.NextHandle = kit.NextHandle == 0x7fffffff ? 1 : kit.NextHandle + 1;
  kit.PlayingHandle.store(handle);
  return handle;
}

int KitGetPlayStatus(int playHandle, KitPlayStatus* status) {
  Kit& kit = TheKit();
  if (!status) return Fail(KitErrInvalidArguments);
  if (playHandle == 0 || playHandle != kit.PlayingHandle.load()) return Fail(KitErrNotPlaying);
  PlayPosition p;
  bool playing = kit.Settings.VirtualTime || !kit.Output
                     ? kit.Renderer->RenderedPosition(p)
                     : kit.Renderer->HeardPosition(kit.Output->HeardFrames(), p);
  if (!playing) return Fail(KitErrNotPlaying);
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
  kit.Output.reset();
  kit.Renderer.reset();
  kit.Modules.clear();
  kit.Audio.Release();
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
  if (!kit.Settings.VirtualTime) return;
  std::uint32_t rate = VirtualPeriodRate();
  if (rate == 0) rate = 70000;
  if (!kit.VirtualPeriods || rate != kit.VirtualRate) {
    kit.VirtualPeriods = std::make_unique<PeriodSplitter>(kit.Settings.SampleRate, rate);
    kit.VirtualRate = rate;
    kit.VirtualBuffer.assign(2 * kit.VirtualPeriods->MaxPeriod(), 0);
  }
  int frames = static_cast<int>(kit.VirtualPeriods->Next());
  if (kit.Renderer) {
    kit.Renderer->Render(kit.VirtualBuffer.data(), frames);
  } else {
    std::fill(kit.VirtualBuffer.begin(), kit.VirtualBuffer.end(), 0);
  }
  if (kit.Sink) kit.Sink(kit.VirtualBuffer.data(), frames, kit.SinkUser);
  if (!kit.TimerSet) return;
  if (kit.Before) kit.Before();
  if (kit.At) kit.At();
  if (kit.After) kit.After();
}

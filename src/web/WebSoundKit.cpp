// The sound kit for the browser. Module files are read from the page's file
// system like the native kit reads them, and handed to the page, which
// checks them with the same library (libopenmpt) and plays them.
#include "web/WebSoundKit.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "driver/sound/KitErrors.h"
#include "driver/sound/PeriodSplitter.h"
#include "driver/sound/SoundKit.h"
#include "web/WebClock.h"

// The page's side, in WebLibrary.js.
extern "C" {
// Checks and keeps a module; a kit error code (0 when it is a playable XM)
// and, when it is, the length of its order list.
int zolvi_web_music_load(const unsigned char* data, int size, int* orders);
void zolvi_web_music_play(int order, int loop, int virtualTime);
// 1 and the position heard now (virtual time: the end of what was
// rendered); 0 when nothing plays.
int zolvi_web_music_status(int* order, int* pattern, int* row);
// Virtual time: renders the next `frames` frames of the music.
void zolvi_web_music_render(int frames);
void zolvi_web_music_stop();
}

struct KitModule {
  int Orders = 0;
};

namespace {

// Files larger than this are not modules worth reading.
constexpr long MaxModuleBytes = 256L * 1024 * 1024;

struct Kit {
  KitSettings Settings;
  bool Open = false;
  bool TimerSet = false;
  std::uint32_t TimerRate = 0;
  KitCallback Before = nullptr, At = nullptr, After = nullptr;
  std::uint64_t CallbackRefreshes = 0;  // refreshes whose callbacks have run
  std::vector<std::unique_ptr<KitModule>> Modules;
  KitModule* Playing = nullptr;
  int PlayingHandle = 0;
  int NextHandle = 1;
  std::unique_ptr<PeriodSplitter> VirtualPeriods;
  std::uint32_t VirtualRate = 0;
  KitAudioSink Sink = nullptr;
  void* SinkUser = nullptr;
};

Kit TheKit;
int LastError = KitOk;

int Fail(int code) {
  LastError = code;
  return 0;
}

bool FindModule(const KitModule* module) {
  for (const auto& m : TheKit.Modules)
    if (m.get() == module) return true;
  return false;
}

int ReadModuleFile(const char* fileName, std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) return KitFileOpenError(errno);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
  unsigned char block[65536];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, file);
    if (got > 0) {
      if (static_cast<long>(bytes.size() + got) > MaxModuleBytes) return KitErrInvalidModule;
      bytes.insert(bytes.end(), block, block + got);
    }
    if (got < sizeof block) break;
  }
  if (std::ferror(file)) return errno == EISDIR ? KitErrInvalidPath : KitErrFileRead;
  return KitOk;
}

void StopPlaying() {
  if (TheKit.Playing) zolvi_web_music_stop();
  TheKit.Playing = nullptr;
  TheKit.PlayingHandle = 0;
}

void RunCallbacks() {
  if (TheKit.Before) TheKit.Before();
  if (TheKit.At) TheKit.At();
  if (TheKit.After) TheKit.After();
}

}  // namespace

void KitApplySettings(const KitSettings& settings) {
  KitSettings s = settings;
  if (s.SampleRate < 8000 || s.SampleRate > 192000) s.SampleRate = 48000;
  TheKit.Settings = s;
}

int KitStartup() {
  LastError = KitOk;
  return 1;
}

// The page's first screen stands in for the output selection: starting the
// show confirms the browser's own output.
int KitConfig() {
  LastError = KitOk;
  return 1;
}

std::uint32_t KitGetRefreshRate() {
  const std::uint32_t rate = TheKit.Settings.RefreshRate;
  return rate == 0 ? 70000 : rate;
}

int KitInit() {
  if (TheKit.Open) return Fail(KitErrDeviceBusy);
  TheKit.Open = true;
  return 1;
}

KitModule* KitLoadModule(const char* fileName) {
  if (!fileName) {
    Fail(KitErrInvalidArguments);
    return nullptr;
  }
  std::vector<unsigned char> bytes;
  int error = ReadModuleFile(fileName, bytes);
  int orders = 0;
  if (error == KitOk) {
    error = bytes.empty()
                ? KitErrInvalidModule
                : zolvi_web_music_load(bytes.data(), static_cast<int>(bytes.size()), &orders);
  }
  if (error != KitOk) {
    Fail(error);
    return nullptr;
  }
  auto module = std::make_unique<KitModule>();
  module->Orders = orders;
  TheKit.Modules.push_back(std::move(module));
  return TheKit.Modules.back().get();
}

int KitSetTimerCallbacks(std::uint32_t rate, int /*displaySync*/, KitCallback before,
                         KitCallback at, KitCallback after) {
  if (rate == 0) return Fail(KitErrInvalidArguments);
  if (TheKit.TimerSet) return Fail(KitErrDeviceBusy);
  TheKit.TimerSet = true;
  TheKit.TimerRate = rate;
  TheKit.Before = before;
  TheKit.At = at;
  TheKit.After = after;
  if (!TheKit.Settings.VirtualTime) {
    StartWebClock(rate);
    TheKit.CallbackRefreshes = WebClockRefreshes();
  }
  return 1;
}

int KitPlayModule(KitModule* module, int loop) {
  if (!TheKit.Open) return Fail(KitErrNoChannels);
  if (!FindModule(module)) return Fail(KitErrInvalidArguments);
  if (TheKit.Playing) return Fail(KitErrDeviceBusy);
  const int start = TheKit.Settings.StartPosition;
  if (start < 0 || start >= module->Orders) return Fail(KitErrInvalidArguments);
  zolvi_web_music_play(start, loop != 0 ? 1 : 0, TheKit.Settings.VirtualTime ? 1 : 0);
  TheKit.Playing = module;
  const int handle = TheKit.NextHandle;
  TheKit.NextHandle = TheKit.NextHandle == 0x7fffffff ? 1 : TheKit.NextHandle + 1;
  TheKit.PlayingHandle = handle;
  return handle;
}

int KitGetPlayStatus(int playHandle, KitPlayStatus* status) {
  if (!status) return Fail(KitErrInvalidArguments);
  if (playHandle == 0 || playHandle != TheKit.PlayingHandle) return Fail(KitErrNotPlaying);
  int order = 0, pattern = 0, row = 0;
  if (!zolvi_web_music_status(&order, &pattern, &row)) return Fail(KitErrNotPlaying);
  status->Position = static_cast<std::uint32_t>(order);
  status->Pattern = static_cast<std::uint32_t>(pattern);
  status->Row = static_cast<std::uint32_t>(row);
  status->SyncInfo = 0;
  status->Loops = 0;
  return 1;
}

int KitStopModule(int playHandle) {
  if (playHandle == 0 || playHandle != TheKit.PlayingHandle) return Fail(KitErrNotPlaying);
  StopPlaying();
  return 1;
}

int KitFreeModule(KitModule* module) {
  if (!FindModule(module)) return Fail(KitErrInvalidArguments);
  if (TheKit.Playing == module) StopPlaying();
  std::erase_if(TheKit.Modules, [module](const auto& m) { return m.get() == module; });
  return 1;
}

int KitRemoveTimerCallbacks() {
  if (!TheKit.TimerSet) return Fail(KitErrInvalidArguments);
  TheKit.TimerSet = false;
  TheKit.Before = TheKit.At = TheKit.After = nullptr;
  return 1;
}

int KitClose() {
  TheKit.TimerSet = false;
  TheKit.Before = TheKit.At = TheKit.After = nullptr;
  StopPlaying();
  TheKit.Modules.clear();
  TheKit.VirtualPeriods.reset();
  TheKit.VirtualRate = 0;
  TheKit.Open = false;
  return 1;
}

int KitLastError() { return LastError; }

bool KitIsOpen() { return TheKit.Open; }

void KitSetAudioSink(KitAudioSink sink, void* user) {
  TheKit.Sink = sink;
  TheKit.SinkUser = user;
}

// As the native kit: the periods are cut from the sample rate with the
// remainder carried, so the music is rendered in the same steps and reaches
// the same row at the same refresh.
void KitAdvanceRefresh() {
  if (!TheKit.Settings.VirtualTime) return;
  std::uint32_t rate = TheKit.TimerSet ? TheKit.TimerRate : KitGetRefreshRate();
  if (rate == 0) rate = 70000;
  if (!TheKit.VirtualPeriods || rate != TheKit.VirtualRate) {
    TheKit.VirtualPeriods = std::make_unique<PeriodSplitter>(TheKit.Settings.SampleRate, rate);
    TheKit.VirtualRate = rate;
  }
  const int frames = static_cast<int>(TheKit.VirtualPeriods->Next());
  if (TheKit.Playing) zolvi_web_music_render(frames);
  if (TheKit.TimerSet) RunCallbacks();
}

void RunDueTimerCallbacks() {
  if (TheKit.Settings.VirtualTime || !TheKit.TimerSet) return;
  const std::uint64_t now = WebClockRefreshes();
  while (TheKit.CallbackRefreshes < now && TheKit.TimerSet) {
    ++TheKit.CallbackRefreshes;
    RunCallbacks();
  }
}

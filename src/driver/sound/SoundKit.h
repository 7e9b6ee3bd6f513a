#pragma once
// The sound kit: module playback, audio output and the display-synchronised
// timer, as the driver uses them. Operations that can fail return non-zero on
// success and 0 on failure; KitLastError/KitErrorText then say why.
#include <cstdint>

struct KitModule;  // a loaded module, owned by the kit until KitFreeModule

struct KitPlayStatus {
  std::uint32_t Position;  // song position: index into the order list
  std::uint32_t Pattern;
  std::uint32_t Row;
  std::int32_t SyncInfo;
  std::uint32_t Loops;
};

using KitCallback = void (*)();

// How the kit is to run; set before KitStartup (from the command line).
struct KitSettings {
  bool RunSetup = false;       // show the output selection screen (--setup)
  bool NoSound = false;        // never open an audio device (--nosound)
  // Refresh rate in mHz reported by KitGetRefreshRate: 70000 by default;
  // 0 means "ask the display" (and gives 0 when that is unknown).
  std::uint32_t RefreshRate = 70000;
  bool AskDisplayForRate = false;
  // Virtual time (capture): no device, no timer thread; the clock moves
  // only through KitAdvanceRefresh.
  bool VirtualTime = false;
  std::uint32_t SampleRate = 48000;
  int StartPosition = 0;       // order to start playing from
};

void KitApplySettings(const KitSettings& settings);

int KitStartup();
int KitConfig();                       // non-zero when confirmed, 0 when left
std::uint32_t KitGetRefreshRate();     // mHz, 0 when not known
int KitInit();
KitModule* KitLoadModule(const char* fileName);
int KitSetTimerCallbacks(std::uint32_t rate, int displaySync, KitCallback before,
                         KitCallback at, KitCallback after);
int KitPlayModule(KitModule* module, int loop);  // play handle (1 or more), or 0
int KitGetPlayStatus(int playHandle, KitPlayStatus* status);
int KitStopModule(int playHandle);
int KitFreeModule(KitModule* module);
int KitRemoveTimerCallbacks();
int KitClose();
int KitLastError();
const char* KitErrorText(int code);
bool KitIsOpen();  // initialised and not yet closed

// Virtual time only: one refresh period passes. Runs the timer callback at
// the boundary and renders that period's audio (the samples per period are
// kept exact by a remainder), handing them to the sink.
using KitAudioSink = void (*)(const std::int16_t* interleavedStereo, int frames, void* user);
void KitSetAudioSink(KitAudioSink sink, void* user);
void KitAdvanceRefresh();

// The main routine in a web page: the same straight line as the native
// program's (start-up, the show, shutdown, with the same console lines and
// exit statuses), over the browser's display and sound. The page calls
// zolvi_web_run once per run, on a fresh instance of the program.
#include <emscripten.h>

#include <cstdio>
#include <iostream>

#include "display/Display.h"
#include "driver/Buffers.h"
#include "driver/CueFlags.h"
#include "driver/ProcessExit.h"
#include "driver/Scenes.h"
#include "driver/sound/SoundKit.h"
#include "web/WebDisplayBackend.h"

namespace {

std::uint32_t RefreshRate = 0;
KitModule* ModuleHandle = nullptr;

void CloseKitBeforeExit() {
  if (KitIsOpen()) KitClose();
}

int KitErrorPath() {
  std::printf("MIDAS error: %s\n", KitErrorText(KitLastError()));
  KitClose();
  if (Screen != nullptr) {
    RestoreTextMode(Screen);
    Screen = nullptr;
  }
  return 0;
}

void Say(const char* line) { std::cout << line << std::endl; }

int RunShow() {
  AllocateWorkingBuffers();
  KitStartup();
  if (!KitConfig()) {
    if (KitLastError() != 0) return KitErrorPath();
    std::printf("User exit!\n");
    return 1;
  }
  RefreshRate = KitGetRefreshRate();
  Say("Initializing MIDAS Sound System");
  if (!KitInit()) return KitErrorPath();
  SetProcessExitHook(CloseKitBeforeExit);
  Say("Loading music");
  ModuleHandle = KitLoadModule("inzolvi.xm");
  if (ModuleHandle == nullptr) return KitErrorPath();

  const double loadStart = emscripten_get_now();
  LoadAndPrecalculate();
  // The page keeps how long the loading phase took and the memory it left.
  EM_ASM({ Module.zolviHost.loaded($0, HEAPU8.length); }, emscripten_get_now() - loadStart);

  Screen = SetVesaMode(ScreenWidth, ScreenHeight, 16);
  if (Screen == nullptr) {
    std::printf("Mode not supported.\n");
    KitClose();
    return 1;
  }
  Say("a");
  if (!KitSetTimerCallbacks(RefreshRate, 1, UpdateMusicCues, nullptr, nullptr))
    return KitErrorPath();
  Say("b");
  PlayHandle.store(0);
  PlayHandle.store(KitPlayModule(ModuleHandle, 1));
  if (PlayHandle.load() == 0) return KitErrorPath();
  Say("c");
  Say("d");

  RunSceneSequence(ShowScenes, SceneCount, 0);

  Say("a");
  Say("b");
  if (!KitStopModule(PlayHandle.load())) return KitErrorPath();
  Say("c");
  if (!KitFreeModule(ModuleHandle)) return KitErrorPath();
  Say("d");
  if (!KitRemoveTimerCallbacks()) return KitErrorPath();
  Say("e");
  if (!KitClose()) return KitErrorPath();
  RestoreTextMode(Screen);
  Screen = nullptr;
  FreeShutdownBuffers();
  return 1;
}

}  // namespace

// record 1: virtual time, no sound device, one fingerprint per refresh.
extern "C" EMSCRIPTEN_KEEPALIVE int zolvi_web_run(int record) {
  static CWebDisplayBackend backend(record != 0);
  KitSettings settings;
  settings.RefreshRate = 70000;
  settings.VirtualTime = record != 0;
  settings.SampleRate = 48000;
  settings.StartPosition = 0;
  KitApplySettings(settings);
  SetDisplayBackend(&backend);
  SetPresentPacing(true);
  const int status = RunShow();
  std::fflush(stdout);
  return status;
}

int main() { return 0; }

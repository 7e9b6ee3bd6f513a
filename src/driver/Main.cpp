// The main routine: start-up, the show and shutdown, in one straight line.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "base/ProcessExit.h"
#include "display/Display.h"
#include "driver/Buffers.h"
#include "driver/ConsoleKey.h"
#include "driver/CueFlags.h"
#include "driver/PlatformSetup.h"
#include "driver/ProgramOptions.h"
#include "driver/RefreshTrace.h"
#include "driver/Scenes.h"
#include "driver/sound/SoundKit.h"

#ifndef ZOLVI_VERSION
#define ZOLVI_VERSION "0"
#endif

std::uint32_t RefreshRate = 0;
KitModule* ModuleHandle = nullptr;

namespace {

constexpr int EscapeKey = 27;

// Every way the process ends after the kit is initialised closes it first,
// so that its timer and its sound output stop.
void CloseKitBeforeExit() {
  if (KitIsOpen()) KitClose();
  AbandonRecording();
  std::string error;
  if (!FinishRefreshTrace(error)) std::fprintf(stderr, "zolvi: %s\n", error.c_str());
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

// The first thing a run started in the wrong place meets: say where the
// file was looked for and how to look elsewhere.
void HintAtTheDataDirectory(const char* file) {
  if (access(file, F_OK) == 0) return;
  char cwd[4096];
  const char* here = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  std::fflush(stdout);
  std::fprintf(stderr, "zolvi: there is no %s in %s; name the data directory with --data DIR\n",
               file, here);
}

int RunShow(const ProgramOptions& options) {
  AllocateWorkingBuffers();
  KitStartup();
  if (!KitConfig()) {
    if (KitLastError() != 0) return KitErrorPath();
    std::printf("User exit!\n");
    return 1;
  }
  RefreshRate = KitGetRefreshRate();
  if (RefreshRate == 0) {
    std::printf(
        "Warning! Unable to synchronize to display refresh!\n"
        "This can lead to problems in music output and flickering.\n"
        "This usually happens only when running under Windows 95 - please consider\n"
        "running DOS programs in DOS instead.\n"
        "Press Esc to quit or any other key to continue\n");
    if (ReadKeyWithoutEcho() == EscapeKey) return 0;
    RefreshRate = 70000;
  }
  Say("Initializing MIDAS Sound System");
  if (!KitInit()) return KitErrorPath();
  SetProcessExitHook(CloseKitBeforeExit);
  Say("Loading music");
  ModuleHandle = KitLoadModule("inzolvi.xm");
  if (ModuleHandle == nullptr) {
    const int status = KitErrorPath();
    HintAtTheDataDirectory("inzolvi.xm");
    return status;
  }

  LoadAndPrecalculate();

  SetUpDisplay(options, RefreshRate);
  Screen = SetVesaMode(ScreenWidth, ScreenHeight, 16);
  if (Screen == nullptr) {
    std::printf("Mode not supported.\n");
    KitClose();
    return 1;
  }
  Say("a");
  StartRefreshTrace(RefreshRate, !options.CapturePath.empty());
  if (!KitSetTimerCallbacks(RefreshRate, 1, UpdateMusicCues, nullptr,
                            RefreshTraceOpen() ? TraceRefresh : nullptr))
    return KitErrorPath();
  Say("b");
  PlayHandle.store(0);
  PlayHandle.store(KitPlayModule(ModuleHandle, 1));
  if (PlayHandle.load() == 0) return KitErrorPath();
  Say("c");
  Say("d");

  RunSceneSequence(ShowScenes, SceneCount, options.FromScene - 1);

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

int BadCommandLine(const std::string& error) {
  std::fprintf(stderr, "zolvi: %s\nTry 'zolvi --help' for more information.\n", error.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ProgramOptions options;
  std::string error;
  if (!ParseProgramOptions(argc, argv, options, error)) return BadCommandLine(error);
  if (options.Help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("zolvi %s\n", ZOLVI_VERSION);
    return 0;
  }
  if (!options.CapturePath.empty()) {
    // Checked as it was given, so that a message names it so.
    if (!CheckRecordingTarget(options.CapturePath, error)) return BadCommandLine(error);
    // The recording is named from where the program was started.
    if (options.CapturePath[0] != '/') {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd) == nullptr)
        return BadCommandLine("cannot tell the current directory");
      options.CapturePath = std::string(cwd) + "/" + options.CapturePath;
    }
  }
  // Named, like the recording, from where the program was started.
  if (!options.TracePath.empty() && !OpenRefreshTrace(options.TracePath, error))
    return BadCommandLine(error);
  if (!options.DataDir.empty() && chdir(options.DataDir.c_str()) != 0)
    return BadCommandLine("cannot use the data directory '" + options.DataDir +
                          "': " + std::strerror(errno));
  // A recorder that stops reading must give an error, not end the process.
  std::signal(SIGPIPE, SIG_IGN);

  KitApplySettings(KitSettingsFor(options, SceneStartPosition[options.FromScene - 1]));
  const int status = RunShow(options);
  // Every way out of the show has stopped the timer by now.
  if (!FinishRefreshTrace(error)) std::fprintf(stderr, "zolvi: %s\n", error.c_str());
  if (!RecordingSucceeded()) return 3;
  return status;
}

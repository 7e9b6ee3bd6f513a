// The main routine: start-up, the show and shutdown, in one straight line.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/ProcessExit.h"
#include "display/Display.h"
#include "display/FrameHashBackend.h"
#include "driver/Buffers.h"
#include "driver/ConsoleKey.h"
#include "driver/CueFit.h"
#include "driver/CueFlags.h"
#include "driver/MusicChecks.h"
#include "driver/OutputPaths.h"
#include "driver/PlatformSetup.h"
#include "driver/ProgramOptions.h"
#include "driver/RecordingWatch.h"
#include "driver/RefreshTrace.h"
#include "driver/Scenes.h"
#include "driver/SongReach.h"
#include "driver/sound/SoundKit.h"

#ifndef ZOLVI_VERSION
#define ZOLVI_VERSION "0"
#endif

std::uint32_t RefreshRate = 0;
KitModule* ModuleHandle = nullptr;

namespace {

constexpr int EscapeKey = 27;

// Exit statuses (the README, --help and the manual page list them all).
// The show's own: 1 after the show, 0 for Esc at the refresh warning, 255
// for the pack, 1 for a loose picture or the display mode. A failure of the
// sound kit has a status of its own, never 0, which would tell whoever
// started the program that all went well.
constexpr int ShowEndedStatus = 1;
constexpr int BadCommandLineStatus = 2;
constexpr int RecordingFailedStatus = 3;
constexpr int ShowStuckStatus = 4;
constexpr int MusicNotLoadedStatus = 5;
constexpr int SoundKitFailedStatus = 6;

// Every way the process ends after the kit is initialised closes it first,
// so that its timer and its sound output stop.
void CloseKitBeforeExit() {
  if (KitIsOpen()) KitClose();
  AbandonRecording();
  std::string error;
  if (!FinishRefreshTrace(error)) std::fprintf(stderr, "zolvi: %s\n", error.c_str());
}

int KitErrorPath(int status = SoundKitFailedStatus) {
  std::printf("MIDAS error: %s\n", KitErrorText(KitLastError()));
  KitClose();
  if (Screen != nullptr) {
    RestoreTextMode(Screen);
    Screen = nullptr;
  }
  return status;
}

void Say(const char* line) { std::cout << line << std::endl; }

// The console keeps the kit's line; standard error says what the file is,
// and for a missing one where it was looked for and how to look elsewhere.
int MusicNotLoaded(const char* file, bool ownMusic) {
  const std::string kitError = KitErrorText(KitLastError());
  const int status = KitErrorPath(MusicNotLoadedStatus);
  std::fflush(stdout);
  std::fprintf(stderr, "zolvi: %s\n",
               WhyTheMusicDidNotLoad(file, kitError.c_str(), ownMusic).c_str());
  return status;
}

// A song that can never give a cue that a scene waits for leaves that scene
// running until a key is pressed; said before the show, in one line.
// The music always starts at order 0 and the show at scene 1 (a later
// start runs the scenes before it unseen), so the whole show is asked about.
SongReach SayWhereTheSongStops() {
  SongLayout song;
  if (!KitGetSongLayout(ModuleHandle, &song)) return {};
  const SongReach reach = AnalyseSongReach(song, 1, 0);
  const std::string line = DescribeSongReach(reach);
  if (!line.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "zolvi: %s\n", line.c_str());
  }
  return reach;
}

// How long the music may stand still while a scene waits before a
// recording counts the show as stuck: a minute, longer than any row of a
// module lasts; a second when the song has no rows to play at all.
std::uint32_t StillRefreshesAllowed(const SongReach& reach) {
  const bool nothingPlays =
      reach.Cause == SongReachCause::NoOrders || reach.Cause == SongReachCause::NoPatterns;
  const std::uint32_t refreshes = RefreshRate * (nothingPlays ? 1 : 60) / 1000;
  return refreshes > 0 ? refreshes : 1;
}

void EndTheRecording(const std::string& why) {
  EndRecordingSoon(why + "; the recording ends here");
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
  const bool ownMusic = !options.MusicPath.empty();
  const char* musicFile = ownMusic ? options.MusicPath.c_str() : "inzolvi.xm";
  ModuleHandle = KitLoadModule(musicFile);
  if (ModuleHandle == nullptr) return MusicNotLoaded(musicFile, ownMusic);
  const std::string damage = DamageOfLoadedMusic(musicFile);
  if (!damage.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "zolvi: %s\n", damage.c_str());
  }
  SongReach reach;
  if (options.FitCues) {
    std::vector<std::uint32_t> orderRows;
    if (!KitGetOrderRows(ModuleHandle, orderRows)) return KitErrorPath();
    FitCuesToSong(orderRows);
    SetMusicPlaceMap(FittedMusicPlace);
  } else if (damage.empty()) {
    // Of a damaged module the player's own reading decides what plays: the
    // recording's watch follows that.
    reach = SayWhereTheSongStops();
  }

  LoadAndPrecalculate();

  const bool recording = !options.CapturePath.empty();
  if (recording) {
    WatchRecording(StillRefreshesAllowed(reach), EndTheRecording, options.FitCues);
    SetRecordingProgressNote(WhereTheShowIs);
  }
  SetUpDisplay(options, RefreshRate);
  Screen = SetVesaMode(ScreenWidth, ScreenHeight, 16);
  if (Screen == nullptr) {
    std::printf("Mode not supported.\n");
    KitClose();
    return 1;
  }
  Say("a");
  // A recording's watch and the trace follow the music after the cue flags
  // are set.
  KitCallback afterCues = nullptr;
  if (recording && RefreshTraceOpen())
    afterCues = [] {
      WatchRecordingRefresh();
      TraceRefresh();
    };
  else if (recording)
    afterCues = WatchRecordingRefresh;
  else if (RefreshTraceOpen())
    afterCues = TraceRefresh;
  if (!KitSetTimerCallbacks(RefreshRate, 1, UpdateMusicCues, nullptr, afterCues))
    return KitErrorPath();
  Say("b");
  PlayHandle.store(0);
  PlayHandle.store(KitPlayModule(ModuleHandle, 1));
  if (PlayHandle.load() == 0) return KitErrorPath();
  Say("c");
  Say("d");

  // A later start: the scenes before it run first, unseen and unheard, so
  // that it begins with what they leave behind (their variables, the
  // buffers, the music's place to the sample) as in a whole run.
  if (options.FromScene > 1) {
    RehearseSceneSequence(ShowScenes, options.FromScene - 1, KitRehearseRefresh, ShowEntersScene);
    if (!KitEndRehearsal()) return KitErrorPath();
  }
  // The trace is of what is shown and heard: from here on.
  StartRefreshTrace(RefreshRate, recording);
  RunSceneSequence(ShowScenes, SceneCount, options.FromScene - 1, ShowEntersScene);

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
  return ShowEndedStatus;
}

// A relative path made absolute from the current directory; false when
// that cannot be told.
bool FromStartingDirectory(std::string& path) {
  if (path[0] == '/') return true;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return false;
  path = std::string(cwd) + "/" + path;
  return true;
}

int BadCommandLine(const std::string& error) {
  std::fprintf(stderr, "zolvi: %s\nTry 'zolvi --help' for more information.\n", error.c_str());
  return BadCommandLineStatus;
}

// A recording that ended before the show did says so in its status.
int FinalStatus(int status) {
  if (!RecordingSucceeded()) return RecordingFailedStatus;
  if (status != ShowEndedStatus) return status;
  if (const int signal = RecordingInterruptedBy()) return 128 + signal;
  if (RecordingWasStuck()) return ShowStuckStatus;
  return status;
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
    // Checked as they were given, so that a message names them so.
    if (!CheckRecordingTarget(options.CapturePath, error)) return BadCommandLine(error);
    if (!options.FrameHashesPath.empty() && !CheckFrameHashTarget(options.FrameHashesPath, error))
      return BadCommandLine(error);
    // The recording is named from where the program was started.
    if (!FromStartingDirectory(options.CapturePath) ||
        (!options.FrameHashesPath.empty() && !FromStartingDirectory(options.FrameHashesPath)))
      return BadCommandLine("cannot tell the current directory");
  }
  // So is the music the user names, not from the data directory.
  if (!options.MusicPath.empty() && !FromStartingDirectory(options.MusicPath))
    return BadCommandLine("cannot tell the current directory");
  if (!OutputsAreDistinct(options, error)) return BadCommandLine(error);
  // Named, like the recording, from where the program was started.
  if (!options.TracePath.empty() && !OpenRefreshTrace(options.TracePath, error))
    return BadCommandLine(error);
  if (!options.DataDir.empty() && chdir(options.DataDir.c_str()) != 0)
    return BadCommandLine("cannot use the data directory '" + options.DataDir +
                          "': " + std::strerror(errno));
  // A recorder that stops reading must give an error, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  // So must a file that reaches the largest size allowed (ulimit -f); the
  // recording then ends with what it has.
  std::signal(SIGXFSZ, SIG_IGN);

  KitSettings kit = KitSettingsFor(options, 0);
  kit.AnyModuleFormat = !options.MusicPath.empty();
  kit.Rehearsal = options.FromScene > 1;
  KitApplySettings(kit);
  const int status = RunShow(options);
  // Every way out of the show has stopped the timer by now.
  if (!FinishRefreshTrace(error)) std::fprintf(stderr, "zolvi: %s\n", error.c_str());
  return FinalStatus(status);
}

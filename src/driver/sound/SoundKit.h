#pragma once
// The sound kit: module playback, audio output and the display-synchronised
// timer, as the driver uses them. Operations that can fail return non-zero on
// success and 0 on failure; KitLastError/KitErrorText then say why (codes 0
// to 51, see KitErrors.h). All calls come from the main thread, except
// KitGetPlayStatus, which the timer callback may call from the timer thread.
//
// Where the music is heard is the platform's: its set-up names a sound
// platform in KitSettings (SoundPlatform.h), which lists and opens the
// outputs (SoundOutput.h). The kit itself needs no platform library beyond
// threads and the module player.
#include <cstdint>
#include <vector>

class CSoundPlatform;
struct SongLayout;  // driver/SongReach.h

struct KitModule;  // a loaded module, owned by the kit until KitFreeModule

struct KitPlayStatus {
  std::uint32_t Position;  // song position: index into the order list
  std::uint32_t Pattern;
  std::uint32_t Row;
  std::int32_t SyncInfo;
  std::uint32_t Loops;
};

using KitCallback = void (*)();

// How the kit is to run; set before KitStartup (from the command line and
// the platform's set-up).
struct KitSettings {
  // The outputs the machine has; not owned, and used until KitClose. Null:
  // a machine without sound, where every run plays without it.
  CSoundPlatform* Platform = nullptr;
  bool RunSetup = false;  // show the output selection screen (--setup)
  bool NoSound = false;   // never open an audio device (--nosound)
  // Refresh rate in mHz reported by KitGetRefreshRate: 70000 by default;
  // 0 means "ask the display" (and gives 0 when that is unknown).
  std::uint32_t RefreshRate = 70000;
  bool AskDisplayForRate = false;
  // Virtual time (capture): no device, no timer thread; the clock moves
  // only through KitAdvanceRefresh.
  bool VirtualTime = false;
  // No timer thread in real time either: the platform calls
  // KitAdvanceRefresh at the start of every display refresh (a browser page
  // whose only clock is its animation frames).
  bool PlatformRunsTimer = false;
  std::uint32_t SampleRate = 48000;
  int StartPosition = 0;  // order to start playing from
  // Accept a module of any format the module player reads (MOD, S3M, IT,
  // ...), not only XM: a module the user named (--music).
  bool AnyModuleFormat = false;
  // The music starts unheard, for a rehearsal of the scenes before the
  // first one shown (--from): until KitEndRehearsal nothing reaches the
  // output and no timer thread runs; KitRehearseRefresh moves the music on.
  bool Rehearsal = false;
};

void KitApplySettings(const KitSettings& settings);

int KitStartup();
// With RunSetup: the output selection screen on stdin/stdout; non-zero when
// confirmed, 0 when left (last error 0) or when the terminal fails (last
// error set). Otherwise the system default output (or "No sound" with
// NoSound) is confirmed at once.
int KitConfig();
std::uint32_t KitGetRefreshRate();  // mHz, 0 when not known
// Opens the chosen output. When the system default cannot be opened the
// kit says so in one line on stderr and plays without sound, in real time.
int KitInit();
// XM only, unless AnyModuleFormat is set; null on failure. Only a regular file is read (links
// followed): a directory, a pipe or a device is refused at once ("Invalid path" for a directory,
// "Unable to open file" for the others).
KitModule* KitLoadModule(const char* fileName);
// The loaded module's song as its player walks it: each order's pattern,
// each pattern's rows, the order it loops back to. 0 for a module the kit
// does not hold.
int KitGetSongLayout(KitModule* module, SongLayout* layout);
// The rows of the pattern each order of the module's song plays, in order,
// up to the end of the song; 0 for an order that plays none, and for one the
// song does not reach when it plays once through from its first order (it
// goes back before it, or jumps over it). 0 (and nothing in `rows`) for a
// module the kit does not hold.
int KitGetOrderRows(KitModule* module, std::vector<std::uint32_t>& rows);
// Starts the timer thread (not in virtual time, nor when the platform runs
// the timer, nor before the end of a rehearsal): `before`, then `at`, then
// `after` (each may be null) once per period of `rate` mHz, just before
// each refresh of the program's retrace timeline.
int KitSetTimerCallbacks(std::uint32_t rate, int displaySync, KitCallback before, KitCallback at,
                         KitCallback after);
// Plays from order StartPosition; loop non-zero wraps to the restart position.
int KitPlayModule(KitModule* module, int loop);  // play handle (1 or more), or 0
// The position being heard (in virtual time, and in a rehearsal: the end of
// what was rendered).
int KitGetPlayStatus(int playHandle, KitPlayStatus* status);
int KitStopModule(int playHandle);
int KitFreeModule(KitModule* module);  // stops it first when it is playing
int KitRemoveTimerCallbacks();         // returns once no callback runs any more
// Stops the timer, the music and the output and frees every module; safe to
// call any number of times.
int KitClose();
int KitLastError();  // of the calling thread
const char* KitErrorText(int code);
bool KitIsOpen();  // initialised and not yet closed

// One display refresh passes. In virtual time: renders that period's audio
// (the samples per period are kept exact by a remainder; silence while
// nothing plays), hands it to the sink, then runs the timer callbacks at the
// boundary. The period is that of the timer rate, or KitGetRefreshRate
// before the callbacks are set. When the platform runs the timer: runs the
// timer callbacks. Otherwise, and during a rehearsal, nothing (the timer
// thread or the rehearsal runs them).
using KitAudioSink = void (*)(const std::int16_t* interleavedStereo, int frames, void* user);
void KitSetAudioSink(KitAudioSink sink, void* user);
void KitAdvanceRefresh();

// A rehearsal (Rehearsal set in the settings): the scenes before the first
// one shown run on a clock of their own, and the music moves with it,
// unheard, exactly as it would in a whole run, so that it is where a whole
// run has it when the first scene shown begins.
//
// One refresh of the rehearsal passes: renders that period's music as
// KitAdvanceRefresh would (in virtual time on the same count of samples
// per period, so that the music after the rehearsal is the very same) and
// drops it, then runs the timer callbacks. Silence before KitPlayModule;
// nothing outside a rehearsal.
void KitRehearseRefresh();
// The rehearsal is over: the output hears the music from where it was left,
// and the timer thread starts (when there is one). Non-zero on success;
// also when there was no rehearsal.
int KitEndRehearsal();

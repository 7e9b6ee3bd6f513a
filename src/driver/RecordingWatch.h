#pragma once
// Ends a recording that the show alone would never end. A song that can
// never give the cue the current scene waits for leaves that scene running
// for ever: a window then waits for its viewer's key, as the show always
// did, but a recording has no one to press it and would fill the disk.
// The watch follows the music once per refresh, from the display-frame side
// (a timer callback after the cue flags are set, which it leaves alone),
// and once the music has gone round without the cue (CSongLoopWatch) it
// ends the recording as if a key were pressed.
//
// Everything here runs on the show's thread: in a recording the kit's
// timer callbacks run inside the show's own refresh waits.
#include <cstdint>
#include <string>

using RecordingEnder = void (*)(const std::string& why);

// Watches the rest of this run's recording. `frozenRefreshes`: how long the
// music may stand still while a scene waits before the show counts as
// stuck; `end` is called once, with the reason, when the show can go no
// further. `fitted`: the cues see fitted places (--fit-cues).
void WatchRecording(std::uint32_t frozenRefreshes, RecordingEnder end, bool fitted = false);
// The scene runner begins scene `scene` (1 to 11); also outside recordings,
// for WhereTheShowIs.
void ShowEntersScene(int scene);
// The kit's timer callback after UpdateMusicCues: feeds the watch with the
// position heard. Does nothing until WatchRecording.
void WatchRecordingRefresh();
// True once the watch has ended the recording.
bool RecordingWasStuck();
// Where the show is, for a recording's progress line: "scene 7, order 12
// row 40".
std::string WhereTheShowIs();

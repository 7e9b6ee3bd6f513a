#pragma once
// Joins the program's options to the platform: which display back end and
// which sound outputs the run uses, and, for a recording, the sound kit's
// virtual clock and sound feeding the capture. The main routine knows the
// platform only through these calls; every platform build has its own
// implementation of them (DesktopPlatformSetup.cpp: an SDL window or a
// recording, SDL's sound devices), so that a build for another platform
// wires its own back ends without a change to the show.
#include <cstdint>
#include <string>

#include "driver/ProgramOptions.h"
#include "driver/sound/SoundKit.h"

// The sound kit's settings for this run, its sound platform among them.
KitSettings KitSettingsFor(const ProgramOptions& options, int startPosition);

// What every platform's KitSettingsFor takes from the command line as it
// stands: the selection screen, the refresh rate, virtual time for a
// recording, where the music starts. The platform adds its sound outputs.
inline KitSettings KitSettingsFromOptions(const ProgramOptions& options, int startPosition) {
  KitSettings kit;
  const bool recording = !options.CapturePath.empty();
  kit.RunSetup = options.Setup;
  kit.NoSound = options.NoSound || recording;
  kit.RefreshRate = options.RefreshRate;
  kit.AskDisplayForRate = options.RefreshFromDisplay;
  kit.VirtualTime = recording;
  kit.StartPosition = startPosition;
  return kit;
}

// Before anything runs: can the recording that --capture asks for be made
// here? A message that says what to do when not.
bool CheckRecordingTarget(const std::string& path, std::string& error);

// Makes the display back end for this run (a window, or a recording) and
// hands it to the display; call before SetVesaMode. `refreshRate` in mHz.
void SetUpDisplay(const ProgramOptions& options, std::uint32_t refreshRate);

// The process is ending early: a recording in progress is given up.
void AbandonRecording();
// False when a recording was asked for and could not be made or finished,
// or ended early for want of room.
bool RecordingSucceeded();

// A recording's progress line also tells where the show is: `where` says
// it ("scene 7, order 12 row 40"). Call before SetUpDisplay.
void SetRecordingProgressNote(std::string (*where)());
// Ends the recording at the show's next key test, as if a key were pressed
// (the show can go no further); `why` goes to standard error. Nothing
// without a recording.
void EndRecordingSoon(const std::string& why);
// The signal (SIGINT, SIGTERM) that ended a recording before the show's
// end, or 0.
int RecordingInterruptedBy();

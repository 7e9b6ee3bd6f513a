#pragma once
// Joins the program's options to the sound kit and the display: which
// display back end the run uses, and, for a recording, the kit's virtual
// clock and sound feeding the capture.
#include <cstdint>

#include "driver/ProgramOptions.h"
#include "driver/sound/SoundKit.h"

KitSettings KitSettingsFor(const ProgramOptions& options, int startPosition);

// Makes the display back end for this run (a window, or a recording) and
// hands it to the display; call before SetVesaMode. `refreshRate` in mHz.
void SetUpDisplay(const ProgramOptions& options, std::uint32_t refreshRate);

// The process is ending early: a recording in progress is given up.
void AbandonRecording();
// False when a recording was asked for and could not be made or finished.
bool RecordingSucceeded();

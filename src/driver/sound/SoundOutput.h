#pragma once
// Where the sound kit's music is heard. The kit plays one module at a time
// through one output, opened in KitInit and closed in KitClose, and asks it
// where the listener is in the song whenever the display-frame callback asks
// for the play status: that position becomes the show's cues, so it is the
// position being heard, not the one being rendered ahead of it.
//
// Two kinds of output fit: one that renders the music here, on the kit's own
// player (CRenderingOutput: a sound device, no sound on the steady clock, a
// recording on virtual time), and one that plays the module file in a
// player of its own somewhere else (a browser's audio thread) and only
// reports back where it has got to, as markers of (frames heard, order,
// row): such an output keeps the markers (a CPositionRing does) and looks up
// the frame being heard.
//
// Threads. Play and Stop come from the kit's caller (the main thread), one
// at a time. HeardPosition comes from the display-frame callback, that is
// from the kit's timer thread (or from wherever the platform runs the
// callbacks), and may run while Play or Stop runs on the main thread: it
// must be safe against both. An output may run threads of its own (a
// device's audio thread); its destructor, called on the main thread once
// the timer has stopped, ends them before it returns.
//
// Time. The heard position moves as the listener hears the music: with a
// device's clock, or with the steady clock where nothing is heard. Only on
// virtual time (a recording) does it move with the kit's clock instead,
// which KitAdvanceRefresh moves one display refresh at a time.
#include <cstdint>
#include <span>

#include "driver/sound/PlayPosition.h"

class CModulePlayer;

// A module as the kit hands it to an output.
struct SoundModule {
  // The module file as it was loaded, for an output that plays it in a
  // player of its own.
  std::span<const unsigned char> File;
  // The kit's player for it, for an output that renders here. The output
  // may use it, from any thread of its own, until Stop returns.
  CModulePlayer* Player = nullptr;
};

class CSoundOutput {
 public:
  virtual ~CSoundOutput() = default;

  // Starts the module at `startOrder` (an order the module has). With
  // `loop` the song wraps from its end to its restart position, and every
  // wrap counts a loop; without, it falls silent at the end. Nothing plays
  // on the output when this is called.
  //
  // The kit has set its player to row 0 of that order, with the loop count
  // at 0 and looping as asked, and may have played it on from there,
  // unheard, in a rehearsal (SoundKit.h): an output that renders on the
  // kit's player goes on from exactly where the player stands. An output
  // that plays the file in a player of its own starts it at row 0 of
  // `startOrder`, the order the kit's player is in.
  virtual void Play(const SoundModule& module, int startOrder, bool loop) = 0;
  // Stops the music; called once after each Play. Once it returns the
  // output no longer touches the module, which the kit may then free.
  virtual void Stop() = 0;
  // The position the listener is hearing now. From Play until the music
  // has reached the listener, the position it starts at. False while
  // nothing plays. The show reads the order and the row; the pattern and
  // the loop count are reported as well as the output knows them.
  virtual bool HeardPosition(PlayPosition& out) const = 0;
};

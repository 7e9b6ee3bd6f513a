#pragma once
// What a display back end does for the display operations of Display.h. The
// show never sees a back end: it calls SetVesaMode, WaitForRetrace,
// CopyPixels16, KeyPending and RestoreTextMode, which do the request check,
// the present and the frame pacing over this interface. A platform's set-up
// makes one back end (a window, a recording, a browser canvas) and hands it
// over with SetDisplayBackend before SetVesaMode.
//
// Threads. Every member is called on the show's thread only (the thread
// that runs the scenes), never on the sound kit's timer thread. A back end
// may run threads of its own (a window thread, an encoder) and may block
// the show's thread in Present and WaitForRefresh. Present comes once for
// every frame the show draws, so a back end that can only hand control to
// its own event loop from within these calls (a browser page without
// threads) sees one at least once per frame.
//
// Pacing. WaitForRefresh comes when a scene waits for the retrace, and,
// with pacing on (the default, and always on virtual time), before a
// present that would otherwise be the second within one refresh. Unpaced
// (--unpaced), frames may come faster than the refreshes.
//
// The picture. OpenScreen hands out 320x200 pixels of 5:6:5 (Pixel16), row
// after row, 640 bytes per row, with no padding: exactly FramePixels
// values. The back end owns that memory; it stays valid and in place until
// CloseScreen. Only the display writes it, on the show's thread, and always
// a whole frame followed at once by Present. The back end may read it at
// any moment on the show's thread (or in its own callbacks that run inside
// Present or WaitForRefresh): it then holds the last presented frame, or
// black before the first. Another thread of the back end's must not read
// it; Present copies what such a thread is to show.
//
// Refreshes. A refresh is one period of the show's refresh rate (the rate
// the sound kit reports, 70 Hz by default), on a timeline that the music's
// timer shares (RetraceEpoch in RefreshClock.h), so that the timer's cue
// callback runs just before the refresh that the show waits for. It need
// not be a refresh of the monitor: a window keeps the program's own
// timeline and shows the latest frame at the monitor's pace.
//
// Order of calls: OpenScreen once; then any number of Present,
// WaitForRefresh, RefreshCount and KeyPending, in any order; CloseScreen at
// most once after a successful OpenScreen. The destructor releases whatever
// is still held.
#include <cstdint>

#include "images/Pixel.h"

class CDisplayBackend {
 public:
  virtual ~CDisplayBackend() = default;

  // Makes the 320x200 picture visible, cleared to black, and returns its
  // memory (see above). Null when there is no display to show it on (the
  // back end may say why on standard error); nothing is shown then, and
  // the program's start-up fails as on a display without the mode.
  virtual Pixel16* OpenScreen() = 0;
  // The picture now holds a whole new frame: show it. Frames are shown
  // whole, never half of one and half of the next. A back end that shows
  // at a pace of its own may skip frames for the latest.
  virtual void Present() = 0;
  // Returns when the next refresh begins; during a refresh, at the start of
  // the one after (never at once).
  virtual void WaitForRefresh() = 0;
  // Refreshes begun so far, from an origin of the back end's own; it moves
  // by one at every refresh and never back. The display only compares it
  // with an earlier value, to tell whether a refresh has begun since the
  // last present.
  virtual std::uint64_t RefreshCount() = 0;
  // False: refreshes come with real time. True: time is virtual (a
  // recording): RefreshCount moves only inside WaitForRefresh, by exactly
  // one per call, and nothing else waits; every frame then lands on a
  // refresh that depends on the show's data alone, not on the machine's
  // speed. The display then has every present that follows another without
  // a wait take a refresh of its own, paced or not. Whatever else keeps
  // time (the sound kit's clock) has to move with these refreshes: the
  // platform's set-up joins the two (KitAdvanceRefresh at each refresh).
  virtual bool VirtualTime() const { return false; }
  // 1 while the viewer has asked the show to end (a key, a click, closing
  // the window), else 0. The request is never consumed: once 1, it stays 1.
  virtual int KeyPending() = 0;
  // The picture is gone (the window closes, the recording is finished); its
  // memory is no longer used by anyone.
  virtual void CloseScreen() = 0;
};

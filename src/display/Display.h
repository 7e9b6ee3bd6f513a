#pragma once
// The 320x200 16-bit display: mode set and restore, retrace wait, present,
// over the back end the platform's set-up hands in (DisplayBackend.h).
#include <cstdint>

#include "images/Pixel.h"

class CDisplayBackend;

// Opens the back end's picture when 320x200 at 16 bits per pixel is asked
// for (each compared as a 16-bit value). Returns the visible picture (the
// Screen), or null for any other request, without a back end, or when the
// back end has no display.
Pixel16* SetVesaMode(int width, int height, int bitsPerPixel);
// Returns when the next retrace begins (the one after, during a retrace).
void WaitForRetrace();
// Copies width x height pixels as one run, no stride. A copy onto the Screen
// presents the frame.
void CopyPixels16(const Pixel16* source, Pixel16* destination, int width, int height);
// Back to text mode; the Screen pointer is no longer valid afterwards.
void RestoreTextMode(Pixel16* screen);

// 1 while a key is pending in the display (never read), else 0.
int KeyPending();

// A rehearsal: the show runs scenes it does not show, on a clock of its own
// (`onRefresh` runs at each of its refreshes), so that they leave behind
// what they would in a whole run. Until EndRehearsal nothing reaches the
// back end: a present goes nowhere (the screen keeps what it shows), a wait
// for the retrace ends one refresh of the rehearsal's clock at once, and
// presents are paced as on virtual time (one refresh each, unless a wait
// came between). Keys still come from the back end, so that a key ends a
// rehearsal as it would end the show. Needs the picture open.
void BeginRehearsal(void (*onRefresh)());
// The back end goes on as if the rehearsal's last frame had been presented
// in its current refresh: the next present that does not wait first waits
// for the next refresh, as it would have in a whole run.
void EndRehearsal();

// Platform set-up, before SetVesaMode.
void SetDisplayBackend(CDisplayBackend* backend);  // not owned
// Paced (the default): a frame is never presented twice within one refresh;
// a present that comes too early first waits for the retrace. Unpaced
// frames are presented the moment they are ready.
void SetPresentPacing(bool paced);

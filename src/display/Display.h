#pragma once
// The 320x200 16-bit display: mode set and restore, retrace wait, present.
#include <cstdint>

#include "images/Pixel.h"

class CDisplayBackend;

// Finds the first listed mode of this size and depth that has a linear frame
// buffer, maps it and switches to it. Returns the visible picture (the
// Screen), or null when no usable mode was found or its mapping failed.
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

// Platform set-up, before SetVesaMode.
void SetDisplayBackend(CDisplayBackend* backend);  // not owned
// Paced (the default): a frame is never presented twice within one refresh;
// a present that comes too early first waits for the retrace. Unpaced
// frames are presented the moment they are ready.
void SetPresentPacing(bool paced);

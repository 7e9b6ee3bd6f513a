#pragma once
// The browser's side of the sound kit (SoundKit.h): the music plays in an
// audio worklet on the page, or, in virtual time, is stepped on the page's
// main thread one refresh at a time. There is no timer thread: the timer
// callbacks run on the show's thread whenever it gives the page a turn.

// Runs the timer callbacks once for every refresh of the program's clock
// that has begun since they last ran (live only).
void RunDueTimerCallbacks();

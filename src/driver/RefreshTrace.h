#pragma once
// --trace FILE: one line for every display refresh of the show, saying when
// it came, where the music was heard and which scene ran, so that the show
// can be laid beside a recording of what came out of the speakers.
//
//   # zolvi trace: time_ms refresh order row scene
//   81234567.125 1043 2 17 1
//
// time_ms: when the display-frame callback ran, on the system's monotonic
// clock (CLOCK_MONOTONIC) in milliseconds; only differences mean anything.
// refresh: the refresh of the program's retrace timeline it ran before (in
// a recording: the recording's refresh, from 0). order, row: the song
// position the cue flags were just set from. scene: the scene running, 1 to
// 11, or 0 before the first and after the last.
//
// The lines are taken in the timer callback, which must neither allocate nor
// wait: they go into a fixed ring that a thread of the trace's own writes
// out. Should it fall behind, a line "# N refreshes lost" says so.
#include <cstdint>
#include <string>

// Creates or empties FILE before the show; false with a message otherwise.
bool OpenRefreshTrace(const std::string& path, std::string& error);
bool RefreshTraceOpen();
// Starts the writing thread; `virtualTime` for a recording, whose refreshes
// are counted by the callbacks themselves.
void StartRefreshTrace(std::uint32_t rateMilliHz, bool virtualTime);
// The timer callback that takes one line (runs after UpdateMusicCues).
void TraceRefresh();
// Once no callback runs any more: writes what is left and closes the file.
// False with a message when the file could not be written whole. Safe to
// call again; does nothing without a trace.
bool FinishRefreshTrace(std::string& error);

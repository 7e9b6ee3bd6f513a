#pragma once
// The program's own refresh clock in the browser: refreshes of the kit's
// rate (70 Hz unless told otherwise) counted from the moment the clock is
// started, on the page's monotonic clock. The display's retrace wait and
// the kit's timer callbacks both run on it, as the native timer thread and
// the window share one timeline.
#include <cstdint>

// Starts the timeline now (once; later calls keep it). Rate in mHz.
void StartWebClock(std::uint32_t rateMilliHz);
bool WebClockStarted();
// Refreshes begun since the start.
std::uint64_t WebClockRefreshes();
// Milliseconds until the next refresh begins.
double WebClockMillisecondsToNext();

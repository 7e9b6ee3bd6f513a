#pragma once
// The show's music, composed in code: 24 orders of 128-row patterns whose
// sections follow the scenes.
#include "XmWriter.h"

namespace datagen {

constexpr int SongRows = 128;     // every pattern, so that position x 128 + row counts time
constexpr int SongOrders = 24;
constexpr int SongSpeed = 3;      // ticks per row
constexpr int SongTempo = 123;    // 16.4 rows a second: 7.8 s per pattern

XmModule ComposeSong();

}  // namespace datagen

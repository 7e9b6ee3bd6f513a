#pragma once
// The eleven scenes of the show, in the order the sequence runs them, and
// the loading phase that prepares what they read. The main routine is
// linked with one set that defines both: the show's own (scenes/, target
// zolvi_scenes) in zolvi, plain stand-ins in the tests (tests/driver/standin).
#include "driver/SceneSequence.h"

constexpr int SceneCount = 11;
extern const SceneEntry ShowScenes[SceneCount];

// Opens the pack, loads every picture, builds the tables and the last three
// buffers. Ends the process itself on failure (through EndProcess).
void LoadAndPrecalculate();

#pragma once
// The three colour tables: for every Pixel16 value and a level 0..63 another
// Pixel16. Static storage, built once before the show, read-only after.
#include "images/Pixel.h"

constexpr int ColourCount = 65536;
constexpr int LevelCount = 64;

// [c][63] = c, [c][0] = white; levels between fade the colour to white.
extern Pixel16 ShadeToWhiteTable[ColourCount][LevelCount];
// [c][0] = c, [c][63] = black.
extern Pixel16 ShadeToBlackTable[ColourCount][LevelCount];
// Levels 0..31: black up to the colour; 32..63: roughly the colour up to
// white. IntensityTable[a][31 - k] + IntensityTable[b][k] never carries
// between the fields for k in 0..31.
extern Pixel16 IntensityTable[ColourCount][LevelCount];

void BuildShadeToWhiteTable();
void BuildShadeToBlackTable();
void BuildIntensityTable();

#pragma once
// Builds every table once per test process, in the loading order, and keeps
// what each builder printed.
#include <string>

struct BuilderLines {
  std::string Polar, Ring, Blur, ShadeToBlack, ShadeToWhite, Intensity;
};

const BuilderLines& BuildAllTables();

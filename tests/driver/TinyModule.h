#pragma once
// A small valid XM module of silence, for the runs that need music but no
// data set.
#include <string>

// `orders` order entries, each pattern `rows` rows long, at the given speed
// and tempo.
void WriteTinyModule(const std::string& path, int orders, int rows, int speed, int bpm);

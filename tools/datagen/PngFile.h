#pragma once
// One picture as a PNG file, for the data generator's review sheet and its
// icons.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// `pixels`: width x height pixels of `channels` bytes each (3: red, green,
// blue; 4: with alpha), rows top to bottom. False with `error` set when the
// file cannot be made or written whole.
bool WritePngFile(const std::string& path, int width, int height, int channels,
                  const std::vector<std::uint8_t>& pixels, std::string& error);

}  // namespace datagen

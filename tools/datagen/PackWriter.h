#pragma once
// Builds the pack archive from the pack pictures.
#include <string>
#include <vector>

#include "DataSet.h"

namespace datagen {

// Writes a fresh archive at `path` holding the given entries in their order,
// each NEON-compressed or stored as its Compressed flag says.
bool WritePack(const std::string& path, const std::vector<const DataFile*>& entries,
               std::string& error);

}  // namespace datagen

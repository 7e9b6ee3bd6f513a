#pragma once
// One PNG with every picture of the data set laid out for review.
#include <string>
#include <vector>

#include "DataSet.h"

namespace datagen {

bool WriteContactSheet(const std::string& path, const std::vector<DataFile>& pictures,
                       const std::string& fontDir, std::string& error);

}  // namespace datagen

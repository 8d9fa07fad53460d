// Saving the traffic rows as a text file: a header line, then one
// tab-separated line per row, oldest first, written straight from the rows.
#pragma once

#include <filesystem>
#include <string>

#include "traffic/trafficrows.h"

namespace kx90 {

// Replaces file with header and every row through a temporary beside it; on
// failure the old file is left whole, no temporary remains, and the reason
// is returned.
bool savetraffic(const trafficrows& rows, const std::filesystem::path& file,
                 const std::string& header, std::string& reason);

}  // namespace kx90

#pragma once
// Distances as a person reads them, in one of three unit systems, with a unit small
// enough that a short track does not show as 0.00:
//   imperial (statute miles, the library's unit): "30 ft" under a tenth of a mile, "5.37 mi"
//   metric: "9 m" under a kilometre, "8.65 km"
//   nautical: "150 m" under a tenth of a nautical mile, "4.85 NM"

#include <string>

#include "command_line.hpp"

namespace morvek::tool {

enum class Distance_Units { Imperial, Metric, Nautical };

// --units imperial|metric|nautical (default imperial).
Distance_Units Parse_Distance_Units(const Command_Line& line);

// `miles` (statute miles) as text with its unit.
std::string Distance_Text(double miles, Distance_Units units);

}  // namespace morvek::tool

#pragma once
// A sentence rule set given by name (GPS.Sentence_Rules, Load_from_NMEA's Rules).

#include <cstdint>

#include "morvek/error.hpp"
#include "morvek/variant.hpp"

namespace morvek::detail {

// The value as an Integer would take it (rounded half to even); 13 for text that is no
// number, 94 for Null, and 5 for a number that is not 0, 1 or 2.
inline std::int32_t Sentence_Rules_Argument(const Variant& value) {
  double number = value.To_Double();
  if (!(number >= -0.5 && number <= 2.5)) Raise(error_number::Invalid_Procedure_Call);
  std::int32_t rules = value.To_Long();
  if (rules < 0 || rules > 2) Raise(error_number::Invalid_Procedure_Call);
  return rules;
}

}  // namespace morvek::detail

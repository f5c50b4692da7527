#include <climits>
#include <cstdint>

#include "morvek/error.hpp"
#include "morvek/variant.hpp"

namespace morvek {

// Bounds are 32-bit, but their differences and the number of cells are taken in 64 bits:
// lower - 1 and upper - lower overflow 32 bits at the ends of the range.
Variant_Array::Variant_Array(std::int32_t lower1, std::int32_t upper1, std::int32_t lower2,
                             std::int32_t upper2)
    : lower_{lower1, lower2}, upper_{upper1, upper2} {
  const std::int64_t n1 = std::int64_t{upper1} - lower1 + 1;
  const std::int64_t n2 = std::int64_t{upper2} - lower2 + 1;
  if (n1 < 0 || n2 < 0) Raise(error_number::Subscript_Out_Of_Range);
  // At most 2^31 - 1 cells, as a 32-bit count can say.
  if (n2 != 0 && n1 > std::int64_t{INT32_MAX} / n2) Raise(error_number::Overflow);
  cells_.resize(static_cast<std::size_t>(n1 * n2));
}

std::int32_t Variant_Array::Lower_Bound(int dimension) const {
  if (dimension != 1 && dimension != 2) Raise(error_number::Subscript_Out_Of_Range);
  return lower_[dimension - 1];
}

std::int32_t Variant_Array::Upper_Bound(int dimension) const {
  if (dimension != 1 && dimension != 2) Raise(error_number::Subscript_Out_Of_Range);
  return upper_[dimension - 1];
}

std::size_t Variant_Array::Offset(std::int32_t i, std::int32_t j) const {
  if (i < lower_[0] || i > upper_[0] || j < lower_[1] || j > upper_[1])
    Raise(error_number::Subscript_Out_Of_Range);
  const auto n2 = static_cast<std::size_t>(std::int64_t{upper_[1]} - lower_[1] + 1);
  return static_cast<std::size_t>(std::int64_t{i} - lower_[0]) * n2 +
         static_cast<std::size_t>(std::int64_t{j} - lower_[1]);
}

Variant& Variant_Array::At(std::int32_t i, std::int32_t j) { return cells_[Offset(i, j)]; }

const Variant& Variant_Array::At(std::int32_t i, std::int32_t j) const {
  return cells_[Offset(i, j)];
}

}  // namespace morvek

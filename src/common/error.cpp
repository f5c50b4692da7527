/*
 * Turns an error number into a thrown Error. Raise calls Error::Standard, which looks up the
 * description by number and sets the source to "Morvek"; the date code reports unreadable texts
 * and out-of-range serials this way.
 */
#include "morvek/error.hpp"

#include <utility>

namespace morvek {

Error::Error(std::int32_t number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {}

// An unlisted number gives an empty text rather than a failure, so Raise still throws for it, with
// the number kept and no description.
std::string Standard_Error_Text(std::int32_t number) {
  switch (number) {
    case error_number::Invalid_Procedure_Call:
      return "Invalid procedure call or argument";
    case error_number::Overflow:
      return "Overflow";
    case error_number::Subscript_Out_Of_Range:
      return "Subscript out of range";
    case error_number::Division_By_Zero:
      return "Division by zero";
    case error_number::Type_Mismatch:
      return "Type mismatch";
    case error_number::Object_Not_Set:
      return "Object variable or With block variable not set";
    case error_number::Invalid_Use_Of_Null:
      return "Invalid use of Null";
    case error_number::Cannot_Create_Object:
      return "Can't create object";
    case error_number::Member_Not_Found:
      return "Object doesn't support this property or method";
    case error_number::Wrong_Argument_Count:
      return "Wrong number of arguments or invalid property assignment";
    case error_number::Duplicate_Key:
      return "This key is already associated with an element of this collection";
    case error_number::Invalid_Metric:
      return "An Invalid Metric Type was specified";
    default:
      return "";
  }
}

Error Error::Standard(std::int32_t number) {
  return Error(number, "Morvek", Standard_Error_Text(number));
}

// Must never return normally: Parse_Date ends on this call with no return statement after it.
void Raise(std::int32_t number) { throw Error::Standard(number); }

}  // namespace morvek

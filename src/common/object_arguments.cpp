/*
 * Object-typed values must also refer to something, since Nothing has that type too; Empty is told
 * apart from other non-objects.
 */
#include "common/object_arguments.hpp"

namespace morvek::detail {

Object_Ref Object_Argument(const Variant& argument) {
  if (argument.Is_Object()) {
    Object_Ref object = argument.To_Object();
    if (object.Is_Nothing()) Raise(error_number::Object_Not_Set);
    return object;
  }
  if (argument.Is_Empty()) Raise(error_number::Object_Not_Set);
  Raise(error_number::Type_Mismatch);
}

}  // namespace morvek::detail

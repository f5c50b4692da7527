// The check of text that an element will carry.
#include "xml/xml_text.hpp"

#include "morvek/error.hpp"

namespace morvek::detail {

std::string Xml_Carried_Text(std::string text) {
  if (!Xml_Can_Carry(text)) Raise(error_number::Invalid_Procedure_Call);
  return text;
}

}  // namespace morvek::detail

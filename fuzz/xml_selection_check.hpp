#pragma once
// The selection check the XML targets share: for each path, the walk in document order
// and the XPath engine pick the same node of the parsed text.

#include <initializer_list>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "xml/xml_tree.hpp"

namespace morvek::fuzz {

inline void Check_Selections(const std::string& text,
                             std::initializer_list<std::string_view> paths) {
  const auto tree = detail::Parse_Xml(text);
  if (!tree) return;
  xmlNodePtr root = xmlDocGetRootElement(tree->doc);
  for (std::string_view path : paths)
    Check(
        detail::Select_First(*tree, root, path) == detail::Select_First_By_XPath(*tree, root, path),
        path);
}

}  // namespace morvek::fuzz

// By-name members of XML nodes and their descriptions.
#include "xml/xml_node.hpp"

#include "common/member_table.hpp"

namespace morvek::detail {

// Null is turned into Nothing here, so callers can pass a selection's result straight in. Each
// call makes a new object, so wrapping the same node twice gives two objects that share one
// xmlNode and one tree.
Object_Ref Xml_Node::Wrap(const std::shared_ptr<Xml_Tree>& tree, xmlNodePtr node) {
  if (node == nullptr) return Object_Ref();
  return Object_Ref(std::make_shared<Xml_Node>(tree, node));
}

const Member_Table<Xml_Node>& Xml_Node::Members() {
  static const auto table = [] {
    Member_Table<Xml_Node> t;
    t.Method(
        "selectSingleNode",
        [](Xml_Node& self, const std::string& path) {
          // A relative path such as "b" looks among this node's children, but one that begins with
          // "//" searches the whole document. The result shares this node's tree.
          return Wrap(self.tree_, Select_First(*self.tree_, self.node_, path));
        },
        {"queryString"},
        "The first node the XPath selects from this node, or Nothing (5 for a bad path)");
    t.Property(
        "text", [](const Xml_Node& self) { return Node_Text(self.node_); },
        "The node's text content, every descendant's text concatenated");
    t.Property(
        "nodeName", [](const Xml_Node& self) { return Node_Name(self.node_); },
        "The node's DOM name (the tag of an element)");
    return t;
  }();
  return table;
}

Variant Xml_Node::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Xml_Node::Describe() const { return Members().Describe(); }

}  // namespace morvek::detail

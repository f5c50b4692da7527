// By-name members of XML nodes.
#include "xml/xml_node.hpp"

#include "common/member_table.hpp"

namespace morvek::detail {

Object_Ref Xml_Node::Wrap(const std::shared_ptr<Xml_Tree>& tree, xmlNodePtr node) {
  if (node == nullptr) return Object_Ref();
  return Object_Ref(std::make_shared<Xml_Node>(tree, node));
}

Variant Xml_Node::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const Member_Table<Xml_Node> table = [] {
    Member_Table<Xml_Node> t;
    t.Method("selectSingleNode", 1, [](Xml_Node& self, Args& a) {
      Require_Args(a, 1);
      const std::string path = a[0].To_String();
      return Variant(Wrap(self.tree_, Select_First(*self.tree_, self.node_, path)));
    });
    t.Get("text", 0, [](Xml_Node& self, Args&) { return Variant(Node_Text(self.node_)); });
    t.Get("nodeName", 0, [](Xml_Node& self, Args&) { return Variant(Node_Name(self.node_)); });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek::detail

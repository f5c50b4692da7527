#pragma once
// A node of a parsed XML tree reached by name: selectSingleNode(path) -> node or Nothing,
// text -> the node's text content, nodeName -> its DOM name. The node holds its tree, so
// it stays valid after its document is released or reloaded.

#include <libxml/tree.h>

#include <memory>
#include <string_view>

#include "morvek/member_table.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"
#include "xml/xml_tree.hpp"

namespace morvek::detail {

class Xml_Node : public Object {
 public:
  Xml_Node(std::shared_ptr<Xml_Tree> tree, xmlNodePtr node) : tree_(std::move(tree)), node_(node) {}

  // A node object for `node` of `tree`, or Nothing when `node` is null.
  static Object_Ref Wrap(const std::shared_ptr<Xml_Tree>& tree, xmlNodePtr node);

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  static const Member_Table<Xml_Node>& Members();
  std::shared_ptr<Xml_Tree> tree_;
  xmlNodePtr node_;
};

}  // namespace morvek::detail

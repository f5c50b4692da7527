#pragma once
// morvek::Xml_Document: a parsed XML document with XPath selection, the DOM that readings
// and events load themselves from. Created by name as "Morvek.XML_Document" or with
// Xml_Document::Create().
//
// Parsing is strict XML 1.0 and never reads anything outside the given text: no external
// DTD or entity is fetched, from files or the network, and entity expansion is bounded.
// Thread rules: a document belongs to one thread at a time; documents on different
// threads are independent.
//
// Text the library's objects write as element content always reads back as the same
// text: '&', '<' and '>' are written as entities and a CR as "&#13;". Setters of such
// text (names, observers, notes) refuse what XML 1.0 cannot carry at all, with Invalid
// procedure call (5): bytes that are not UTF-8, NUL and the other control characters
// below U+0020 except TAB, LF and CR, and U+FFFE and U+FFFF. Text that reached an object
// another way (a row another program wrote) is written with U+FFFD in their place.
//
// By-name members: loadXML(text) -> Boolean, setProperty(name, value), documentElement
// -> node or Nothing, selectSingleNode(path) -> node or Nothing; nodes answer
// selectSingleNode(path), text and nodeName.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "morvek/export.hpp"

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

namespace detail {
struct Xml_Tree;
}
template <class T>
class Member_Table;

class MORVEK_EXPORT Xml_Document : public Object {
  struct Private_Tag {};

 public:
  // A new empty document (no root element).
  static std::shared_ptr<Xml_Document> Create();
  explicit Xml_Document(Private_Tag);
  ~Xml_Document() override;

  // Parses `text` (UTF-8; an encoding declaration inside is ignored) and replaces the
  // document with it. Returns false when the text is not well-formed, is 2 GiB or longer,
  // or declares entities that would expand beyond 8 MiB of text; the document is then
  // empty. Nodes handed out earlier keep the earlier tree alive and stay usable.
  bool Load_XML(std::string_view text);

  // "SelectionLanguage" with "XPath" (or "XSLPattern", also evaluated as XPath). Any other
  // property or value raises Invalid procedure call (5).
  void Set_Property(std::string_view name, const Variant& value);

  // True when a document with a root element is loaded.
  bool Has_Root() const;

  // From the root element: the text content (entities resolved, all descendant text
  // concatenated) of the first node in document order matching `xpath`, or std::nullopt
  // when none matches. Raises Object_Not_Set (91) when there is no root element and
  // Invalid procedure call (5) for an expression that is not a valid node-set XPath.
  std::optional<std::string> Select_Single_Text(std::string_view xpath) const;

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  static const Member_Table<Xml_Document>& Members();
  std::shared_ptr<detail::Xml_Tree> tree_;  // null while empty
};

}  // namespace morvek

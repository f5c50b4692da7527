// The XML document layer: well-formed and malformed texts, XPath first match in document
// order, entity handling (internal entities resolved, external ones never read, expansion
// bombs refused), the by-name members, and independence across threads.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"
#include "morvek/xml_document.hpp"
#include "support/expect_error.hpp"
#include "support/scratch_dir.hpp"
#include "xml/xml_text.hpp"
#include "xml/xml_tree.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;
using test::Scratch_Dir;

// Parses a text the test expects to be well-formed. A refusal is reported with the text but does
// not end the test, because EXPECT_TRUE lets the function go on.
std::shared_ptr<Xml_Document> Loaded(std::string_view text) {
  auto document = Xml_Document::Create();
  EXPECT_TRUE(document->Load_XML(text)) << text;
  document->Set_Property("SelectionLanguage", "XPath");
  return document;
}

TEST(Xml_Document, SelectsTextOfTheFirstMatch) {
  auto document = Loaded("<A><B>1</B><C><B>2</B></C></A>");
  EXPECT_TRUE(document->Has_Root());
  EXPECT_EQ(document->Select_Single_Text("//B"), "1");
  EXPECT_EQ(document->Select_Single_Text("//C/B"), "2");
  EXPECT_EQ(document->Select_Single_Text("//D"), std::nullopt);
  EXPECT_EQ(document->Select_Single_Text("//A"), "12");  // all descendant text
}

TEST(Xml_Document, TextResolvesEntitiesAndSections) {
  // The document type row resolves in two steps: &f; gives [&e;], and &e; gives in&t. The last row
  // declares ISO-8859-1 although its bytes are UTF-8, and both bytes must come back as they are;
  // obeying the declaration would turn them into two separate characters.
  const struct {
    const char* xml;
    const char* text;
  } cases[] = {
      {"<A><B>x &amp; y &lt; z &gt; &quot;&apos;</B></A>", "x & y < z > \"'"},
      {"<A><B>&#233;&#x41;</B></A>",
       "\xC3\xA9"
       "A"},
      {"<A><B><![CDATA[<raw> & ]]></B></A>", "<raw> & "},
      {"<A><B>a<C>b</C><!-- no -->c<?pi no?></B></A>", "abc"},
      {"<!DOCTYPE A [<!ENTITY e \"in&amp;t\"><!ENTITY f \"[&e;]\">]><A><B>&f;</B></A>", "[in&t]"},
      {"<A><B></B></A>", ""},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A><B>\xC3\xA9</B></A>", "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(Loaded(c.xml)->Select_Single_Text("//B"), c.text) << c.xml;
}

// Fields of a reading come from the first element in document order, however deep.
TEST(Xml_Document, FirstMatchIsInDocumentOrder) {
  // The nested reading stands first in the text, so its SPEED wins although the other one is
  // nearer the root.
  auto document = Loaded(
      "<R><X><Y><GPS_READING><SPEED>1</SPEED></GPS_READING></Y></X>"
      "<GPS_READING><SPEED>2</SPEED><GMT>g</GMT></GPS_READING></R>");
  EXPECT_EQ(document->Select_Single_Text("//GPS_READING/SPEED"), "1");
  // Each path is searched on its own: the first reading has no GMT, so this value comes from the
  // second reading while SPEED came from the first.
  EXPECT_EQ(document->Select_Single_Text("//GPS_READING/GMT"), "g");
  // The parentheses make [2] count over all matches. Without them it would ask for a second SPEED
  // within one GPS_READING, and there is none.
  EXPECT_EQ(document->Select_Single_Text("(//GPS_READING/SPEED)[2]"), "2");
  // The root itself matches a path that starts with "//".
  EXPECT_EQ(Loaded("<GPS_READING><ID>-1</ID></GPS_READING>")->Select_Single_Text("//GPS_READING"),
            "-1");
  // A relative path runs from the root element.
  EXPECT_EQ(document->Select_Single_Text("GPS_READING/SPEED"), "2");
}

TEST(Xml_Document, MalformedTextsAreRefused) {
  // Nesting far beyond the parser's depth limit.
  std::string deep;
  // The tags balance, so only the depth of 5000 can get this text refused.
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  for (int i = 0; i < 5000; ++i) deep += "</a>";
  // The length 8 keeps the zero byte inside its string (3 + 1 + 4 characters). Without it the
  // string would end after the open tag and test an unclosed element instead.
  const std::string cases[] = {
      "",
      "   ",
      "text",
      "<GPS_READING>",
      "<A></B>",
      "<A><B></A></B>",
      "<A/><B/>",
      "<A>&undefined;</A>",
      "<A x='1' x='2'/>",
      "<A>\xFF</A>",
      std::string("<A>\0</A>", 8),
      "<A>]]></A>",
      "<?xml version=\"1.0\"?>",
      deep,
  };
  for (const std::string& xml : cases) {
    auto document = Xml_Document::Create();
    // The capture ends within the same round, as GoogleTest allows one stderr capture at a time. A
    // refused text must leave nothing on stderr.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(document->Load_XML(xml)) << xml.substr(0, 40);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(document->Has_Root());
    EXPECT_EQ(Error_Number_Of([&] { document->Select_Single_Text("//A"); }), 91);
  }
}

// The readers' paths are answered by a walk in document order; it selects the very node
// the XPath engine selects, also where the two could differ: namespaces, entity contents
// (not descended into), the root itself, elements beside the root.
TEST(Xml_Document, TheWalkSelectsWhatXPathSelects) {
  // An unprefixed name in XPath 1.0 matches only elements in no namespace, so the walk must also
  // find no A in the third document. In the last one //A/B has no match, while //A/C/B must get
  // past the empty first A.
  const char* documents[] = {
      "<R><A><B>1</B></A><A><B>2</B></A></R>",
      "<B><A><B>1</B></A></B>",
      "<x xmlns='u'><A><B>in a namespace</B></A></x>",
      "<x xmlns:p='u'><p:A><B>prefixed parent</B></p:A><A><B>plain</B></A></x>",
      "<!DOCTYPE R [<!ENTITY e '<A><B>entity</B></A>'>]><R>&e;<A><B>tree</B></A></R>",
      "<!--c--><?p x?><A><!--c--><B/><B>2</B></A>",
      "<R><A/><A><C><B>grandchild</B></C></A></R>",
  };
  const char* paths[] = {"//A", "//B", "//A/B", "//R/A/B", "//C/B", "//A/C/B"};
  for (const char* xml : documents) {
    const auto tree = detail::Parse_Xml(xml);
    ASSERT_TRUE(tree) << xml;
    xmlNodePtr root = xmlDocGetRootElement(tree->doc);
    // Nodes are compared, not their texts, so equal texts in different elements cannot hide a
    // wrong choice. Where one side finds nothing, the other must too.
    for (const char* path : paths)
      EXPECT_EQ(detail::Select_First(*tree, root, path),
                detail::Select_First_By_XPath(*tree, root, path))
          << xml << " " << path;
  }
}

TEST(Xml_Document, FailedLoadEmptiesTheDocument) {
  auto document = Loaded("<A><B>1</B></A>");
  // The unclosed element is refused, and the tree loaded before it must be gone: reading raises
  // 91, as on a document that never loaded.
  EXPECT_FALSE(document->Load_XML("<A>"));
  EXPECT_FALSE(document->Has_Root());
  EXPECT_EQ(Error_Number_Of([&] { document->Select_Single_Text("//B"); }), 91);
  EXPECT_EQ(Error_Number_Of([] { Xml_Document::Create()->Select_Single_Text("//B"); }), 91);
}

TEST(Xml_Document, BadExpressionsAndProperties) {
  auto document = Loaded("<A><B>1</B></A>");
  testing::internal::CaptureStderr();
  // Two kinds of expression raise 5: those that do not parse, such as //[ and the empty one, and
  // those that parse but yield a number or a string instead of nodes, such as count(//B).
  for (const char* path : {"//[", "", "count(//B)", "//B/text(", "string(//B)"})
    EXPECT_EQ(Error_Number_Of([&] { document->Select_Single_Text(path); }), 5) << path;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Error_Number_Of([&] { document->Set_Property("SelectionLanguage", "Perl"); }), 5);
  EXPECT_EQ(Error_Number_Of([&] { document->Set_Property("NoSuchProperty", "XPath"); }), 5);
  document->Set_Property("selectionlanguage", "XSLPattern");
  EXPECT_EQ(document->Select_Single_Text("//B"), "1");
}

// External entities and DTDs are never read: a local file's content must not appear.
TEST(Xml_Document, NeverReadsExternalEntities) {
  const std::filesystem::path secret_file =
      Scratch_Dir() / ("xml_secret_" + std::to_string(::getpid()) + ".txt");
  const std::filesystem::path dtd_file =
      Scratch_Dir() / ("xml_secret_" + std::to_string(::getpid()) + ".dtd");
  const std::string secret = "TOP-SECRET-CONTENT-42";
  // Each temporary stream is closed at the end of its statement, so both files are written out
  // before the first load.
  std::ofstream(secret_file) << secret;
  std::ofstream(dtd_file) << "<!ENTITY leak \"" << secret << "\">";
  const std::string file_url = "file://" + secret_file.string();
  const std::string dtd_url = "file://" + dtd_file.string();
  const std::string attacks[] = {
      "<!DOCTYPE A [<!ENTITY x SYSTEM \"" + file_url + "\">]><A><B>[&x;]</B></A>",
      "<!DOCTYPE A [<!ENTITY x SYSTEM \"" + secret_file.string() + "\">]><A><B>[&x;]</B></A>",
      "<!DOCTYPE A SYSTEM \"" + dtd_url + "\"><A><B>[&leak;]</B></A>",
      "<!DOCTYPE A [<!ENTITY % p SYSTEM \"" + dtd_url + "\"> %p;]><A><B>[&leak;]</B></A>",
      "<A xmlns:xi=\"http://www.w3.org/2001/XInclude\"><B><xi:include href=\"" + file_url +
          "\" parse=\"text\"/></B></A>",
  };
  for (const std::string& xml : attacks) {
    auto document = Xml_Document::Create();
    testing::internal::CaptureStderr();
    // Refusing the text and loading it without the file's content are both accepted outcomes.
    if (document->Load_XML(xml)) {
      auto text = document->Select_Single_Text("//B");
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(text->find(secret), std::string::npos) << xml;
      // The path / takes in the text of the whole document, in case the content landed outside B.
      EXPECT_EQ(document->Select_Single_Text("/").value_or("").find(secret), std::string::npos);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << xml;
  }
  std::filesystem::remove(secret_file);
  std::filesystem::remove(dtd_file);
}

// Each entity refers fanout times to the one below, so the top one stands for fanout to the power
// of levels copies of lol. The body has to name the top entity itself, such as lol2 for two
// levels.
std::string Nested_Entities(int levels, int fanout, const std::string& body) {
  std::string xml = "<!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
  for (int i = 1; i <= levels; ++i) {
    xml += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < fanout; ++j) xml += "&lol" + std::to_string(i - 1) + ";";
    xml += "\">";
  }
  return xml + "]>" + body;
}

// Expansion bombs are refused at load time instead of expanding on a later read.
TEST(Xml_Document, RefusesEntityExpansionBombs) {
  // Nine levels of ten make 10^9 copies of three characters, about 3 billion, from a text of under
  // a thousand characters.
  EXPECT_FALSE(Xml_Document::Create()->Load_XML(Nested_Entities(9, 10, "<lolz>&lol9;</lolz>")));
  EXPECT_FALSE(Xml_Document::Create()->Load_XML(Nested_Entities(9, 10, "<lolz a='&lol9;'/>")));
  // Few large references: the parser's own checks pass it, the expansion bound does not.
  std::string quadratic = "<!DOCTYPE a [<!ENTITY x \"" + std::string(50000, 'A') + "\">]><a>";
  // 50,000 references of 50,000 characters each come to 2.5 billion characters.
  for (int i = 0; i < 50000; ++i) quadratic += "&x;";
  EXPECT_FALSE(Xml_Document::Create()->Load_XML(quadratic + "</a>"));
  // The same in an attribute value, where the references stay until the value is read.
  std::string in_attribute = "<!DOCTYPE a [<!ENTITY x \"" + std::string(50000, 'A') + "\">]><a b='";
  // Here 500 references of 50,000 characters make 25 million.
  for (int i = 0; i < 500; ++i) in_attribute += "&x;";
  EXPECT_FALSE(Xml_Document::Create()->Load_XML(in_attribute + "'/>"));
  // Modest use of entities still loads.
  auto small = Loaded(Nested_Entities(2, 5, "<lolz><B>&lol2;</B></lolz>"));
  // 5 times 5 copies of the three characters of lol make 75.
  EXPECT_EQ(small->Select_Single_Text("//B")->size(), 75u);
}

TEST(Xml_Document, ByNameMembers) {
  Object_Ref document = Create_Object("Morvek.XML_Document");
  ASSERT_TRUE(document.As<Xml_Document>() != nullptr);
  // Before any load this member gives Nothing and raises no error, unlike Select_Single_Text on an
  // empty document.
  EXPECT_TRUE(document.Get("documentElement").To_Object().Is_Nothing());
  Variant loaded = document.Call("loadXML", {Variant("<ROOT><B>x</B><B>y</B></ROOT>")});
  EXPECT_EQ(loaded.Type(), Variant_Type::Boolean);
  EXPECT_TRUE(loaded.To_Boolean());
  document.Call("setProperty", {Variant("SelectionLanguage"), Variant("XPath")});

  Object_Ref root = document.Get("documentElement").To_Object();
  ASSERT_FALSE(root.Is_Nothing());
  EXPECT_EQ(root.Get("nodeName").To_String(), "ROOT");
  Object_Ref b = root.Call("selectSingleNode", {Variant("//B")}).To_Object();
  ASSERT_FALSE(b.Is_Nothing());
  EXPECT_EQ(b.Get("text").To_String(), "x");
  EXPECT_EQ(b.Get("nodeName").To_String(), "B");
  EXPECT_EQ(b.Call("selectSingleNode", {Variant("text()")}).To_Object().Get("nodeName").To_String(),
            "#text");
  EXPECT_TRUE(root.Call("selectSingleNode", {Variant("//C")}).To_Object().Is_Nothing());
  EXPECT_EQ(document.Call("selectSingleNode", {Variant("/ROOT/B[2]")})
                .To_Object()
                .Get("text")
                .To_String(),
            "y");
  EXPECT_EQ(Error_Number_Of([&] { root.Get("noSuchMember"); }), 438);

  // A node keeps its tree: reloading the document does not invalidate it.
  EXPECT_FALSE(document.Call("loadXML", {Variant("<broken>")}).To_Boolean());
  EXPECT_TRUE(document.Get("documentElement").To_Object().Is_Nothing());
  EXPECT_EQ(b.Get("text").To_String(), "x");
}

TEST(Xml_Document, DocumentsOnDifferentThreadsAreIndependent) {
  std::vector<std::thread> threads;
  // Each thread changes only its own counter and the vector keeps its size, so no lock is needed;
  // the counters are read after all threads have joined.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 300; ++i) {
        // The values of two threads never overlap (0 to 299, 1000 to 1299 and so on), so text from
        // another thread's document would show.
        const std::string value = std::to_string(t * 1000 + i);
        auto document = Xml_Document::Create();
        // The || stops at the first failure, so a refused document is never read and a round
        // counts once at most.
        if (!document->Load_XML("<A><B>" + value + "</B></A>") ||
            document->Select_Single_Text("//B") != value || document->Load_XML("<A>"))
          ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << t;
}

TEST(Xml_Escape, EscapesOnlyWhatElementTextNeeds) {
  // An ampersand is escaped even where it already begins an entity, so escaping twice changes the
  // text twice. Quotes stay, as element text allows them.
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {{"", ""},
               {"plain", "plain"},
               {"a & b", "a &amp; b"},
               {"<tag>", "&lt;tag&gt;"},
               {"&amp;", "&amp;amp;"},
               {"\"quoted\" 'single'", "\"quoted\" 'single'"},
               {"\xC3\xA9", "\xC3\xA9"}};
  for (const auto& c : cases) EXPECT_EQ(detail::Xml_Escape(c.text), c.escaped) << c.text;
  // What the writer escapes reads back unchanged.
  const std::string original = "R&D <north> \"x\"";
  EXPECT_EQ(Loaded("<A><B>" + detail::Xml_Escape(original) + "</B></A>")->Select_Single_Text("//B"),
            original);
}

}  // namespace
}  // namespace morvek

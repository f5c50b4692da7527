// The limits of XML loading: documents past a size, elements with too many attributes
// (also through entities and declarations), too many distinct names and too deep nesting
// are refused like malformed text, and a document within them loads whatever its layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "morvek/xml_document.hpp"

namespace morvek {
namespace {

bool Loads(const std::string& text) { return Xml_Document::Create()->Load_XML(text); }

std::string Attributes(int count, const char* equals = "=", const char* quote = "'") {
  std::string out;
  for (int i = 0; i < count; ++i) out += " a" + std::to_string(i) + equals + quote + "v" + quote;
  return out;
}

TEST(Xml_Limits, DocumentsPastTheSizeAreRefused) {
  constexpr std::size_t kMiB = 1u << 20;
  const std::string open = "<A>", close = "</A>";
  const std::string at_limit = open + std::string(16 * kMiB - 7, 'x') + close;
  EXPECT_TRUE(Loads(at_limit));
  EXPECT_FALSE(Loads(open + std::string(16 * kMiB - 6, 'x') + close));
  // With a document type declaration the limit is 8 MiB.
  const std::string doctype = "<!DOCTYPE A>";
  EXPECT_TRUE(Loads(doctype + open + std::string(8 * kMiB - 19, 'x') + close));
  EXPECT_FALSE(Loads(doctype + open + std::string(8 * kMiB - 18, 'x') + close));
}

// Past ten million characters the parser's own limits would refuse some of these and
// accept others; all of them load, and give the same text.
TEST(Xml_Limits, ALongTextLoadsWhateverFollowsIt) {
  const std::string text(12'000'000, 'x');
  const std::string layouts[] = {
      "<A>" + text + "</A>",
      "<A>" + text + "<B/></A>",
      "<A>" + text + "&amp;</A>",
      "<A>&amp;" + text + "</A>",
      "<A><B/>" + text + "</A>",
      "<A>" + text + "<![CDATA[]]></A>",
      "<A><![CDATA[" + text + "]]></A>",
      "<A>" + text + "<!--c--></A>",
      "<A>" + text.substr(0, 6'000'000) + "<!--c-->" + text.substr(6'000'000) + "</A>",
      "<A>" + text + "</A><!--c-->",
  };
  for (const std::string& xml : layouts) {
    auto document = Xml_Document::Create();
    ASSERT_TRUE(document->Load_XML(xml)) << xml.substr(xml.size() - 20);
    const std::string loaded = document->Select_Single_Text("/A").value_or("");
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), 'x'), 12'000'000);
  }
}

TEST(Xml_Limits, ElementsWithTooManyAttributesAreRefused) {
  EXPECT_TRUE(Loads("<A" + Attributes(256) + "/>"));
  EXPECT_TRUE(Loads("<A><B" + Attributes(256, "=", "\"") + ">x</B></A>"));
  const std::string refused[] = {
      "<A" + Attributes(257) + "/>",
      "<A><B c='>' " + Attributes(300) + "/></A>",
      // In an entity, with "=" and the quotes as character references.
      "<!DOCTYPE A [<!ENTITY e \"<B" + Attributes(300, "&#61;", "&#39;") + "/>\">]><A>&e;</A>",
      // Declared with defaults, which every such element gets.
      "<!DOCTYPE A [<!ATTLIST A" +
          [] {
            std::string declared;
            for (int i = 0; i < 300; ++i) declared += " d" + std::to_string(i) + " CDATA 'v'";
            return declared;
          }() +
          ">]><A/>",
  };
  for (const std::string& xml : refused) EXPECT_FALSE(Loads(xml)) << xml.substr(0, 60);
  // Attributes inside comments, sections and processing instructions are no attributes.
  const std::string many = "<B" + Attributes(300) + "/>";
  EXPECT_TRUE(Loads("<!DOCTYPE A [<!--" + many + "--><?p " + many + "?>]><A><!--" + many +
                    "--><![CDATA[" + many + "]]><?p " + many + "?></A>"));
}

TEST(Xml_Limits, TooManyDistinctNamesOrTooDeepNestingIsRefused) {
  std::string many = "<A>", few = "<A>";
  for (int i = 0; i < 70'000; ++i) many += "<N" + std::to_string(i) + "/>";
  for (int i = 0; i < 70'000; ++i) few += "<N" + std::to_string(i % 1000) + "/>";
  EXPECT_FALSE(Loads(many + "</A>"));
  EXPECT_TRUE(Loads(few + "</A>"));
  std::string processing = "<A>";
  for (int i = 0; i < 70'000; ++i) processing += "<?t" + std::to_string(i) + "?>";
  EXPECT_FALSE(Loads(processing + "</A>"));

  const auto nested = [](int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i) out += "<a>";
    for (int i = 0; i < depth; ++i) out += "</a>";
    return out;
  };
  EXPECT_TRUE(Loads(nested(256)));
  EXPECT_FALSE(Loads(nested(257)));
  EXPECT_FALSE(Loads("<!DOCTYPE a>" + nested(257)));
}

}  // namespace
}  // namespace morvek

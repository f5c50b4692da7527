// The escapes of morvek/text.hpp, one table per kind of output, and XML read back by
// libxml2: whatever bytes go in, the element and the attribute are well-formed, and text
// that XML can carry comes back exactly.

#include "morvek/text.hpp"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <optional>
#include <random>
#include <string>

namespace morvek {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";  // U+FFFD
const std::string kFfff = "\xEF\xBF\xBF";  // U+FFFF, which XML cannot carry

struct Case {
  std::string in, out;
};

TEST(Xml_Text, EscapesMarkupAndReplacesWhatXmlCannotCarry) {
  const Case cases[] = {
      {"Tom & Jerry <3>", "Tom &amp; Jerry &lt;3&gt;"},
      {"say \"hi\" 'there'", "say \"hi\" 'there'"},
      {"tab\tline\nreturn\r", "tab\tline\nreturn&#13;"},
      {"caf\xC3\xA9 \xF0\x9F\x97\xBA", "caf\xC3\xA9 \xF0\x9F\x97\xBA"},
      {std::string("nul\0bel\x07"
                   "esc\x1b",
                   12),
       "nul" + kFffd + "bel" + kFffd + "esc" + kFffd},
      // U+FFFE and U+FFFF: each of their three bytes.
      {"a" + kFfff + "b\xEF\xBF\xBE", "a" + kFffd + kFffd + kFffd + "b" + kFffd + kFffd + kFffd},
      // Invalid UTF-8: a stray continuation, an overlong "/", a surrogate, a cut sequence.
      {"\x80/\xC0\xAF\xED\xA0\x80\xE2\x82",
       kFffd + "/" + kFffd + kFffd + kFffd + kFffd + kFffd + kFffd + kFffd},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Xml_Text(c.in), c.out) << c.in;
  EXPECT_EQ(Xml_Text("say \"hi\" 'there' & <", Xml_Quotes::Escaped),
            "say &quot;hi&quot; &apos;there&apos; &amp; &lt;");
  EXPECT_EQ(Xml_Attribute("a\"b'c\td\ne\rf&<>"), "a&quot;b&apos;c&#9;d&#10;e&#13;f&amp;&lt;&gt;");
  EXPECT_TRUE(Xml_Can_Carry("tab\tline\nreturn\r caf\xC3\xA9 & <"));
  for (const std::string& bad : {std::string(1, '\0'), std::string("\x1b"), kFfff,
                                 std::string("\xEF\xBF\xBE"), std::string("\xC3")})
    EXPECT_FALSE(Xml_Can_Carry(bad)) << bad;
}

// The text of <e>content</e>, or of its attribute a, as libxml2 reads it; nullopt when the
// document is not well-formed.
std::optional<std::string> Read_Back(const std::string& document, bool attribute) {
  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr,
                                "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return std::nullopt;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  xmlChar* text =
      attribute ? xmlGetProp(root, reinterpret_cast<const xmlChar*>("a")) : xmlNodeGetContent(root);
  std::string result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  xmlFreeDoc(doc);
  return result;
}

TEST(Xml_Text, AnyBytesMakeAWellFormedElementAndAttribute) {
  std::mt19937 random(1);
  // Bytes weighted towards the interesting ones: markup, controls, UTF-8 lead bytes.
  const std::string interesting = "&<>\"'\t\n\r\x01\x1b\x7f\x80\xBF\xC2\xE0\xED\xEF\xF0\xF4\xFF";
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k)
      text += random() % 2 ? interesting[random() % interesting.size()]
                           : static_cast<char>(random() % 256);
    if (random() % 8 == 0) text += kFfff;
    SCOPED_TRACE(testing::PrintToString(text));
    for (Xml_Quotes quotes : {Xml_Quotes::As_They_Are, Xml_Quotes::Escaped}) {
      const std::optional<std::string> element =
          Read_Back("<e>" + Xml_Text(text, quotes) + "</e>", false);
      ASSERT_TRUE(element);
      if (Xml_Can_Carry(text)) {
        EXPECT_EQ(*element, text);
      }
    }
    for (const char* quote : {"\"", "'"}) {
      const std::optional<std::string> value =
          Read_Back(std::string("<e a=") + quote + Xml_Attribute(text) + quote + "/>", true);
      ASSERT_TRUE(value);
      if (Xml_Can_Carry(text)) {
        EXPECT_EQ(*value, text);
      }
    }
  }
}

TEST(Json_String, EscapesQuotesBackslashesAndControls) {
  const Case cases[] = {
      {"plain caf\xC3\xA9", "plain caf\xC3\xA9"},
      {"say \"hi\" C:\\dir/", "say \\\"hi\\\" C:\\\\dir/"},
      {std::string("\0\x01\t\n\r\x1b\x1f\x7f", 8),
       "\\u0000\\u0001\\u0009\\u000a\\u000d\\u001b\\u001f\x7f"},
      // JSON carries U+FFFF; bytes that are no UTF-8 become U+FFFD.
      {kFfff + "\xC3(", kFfff + kFffd + "("},
  };
  for (const Case& c : cases) EXPECT_EQ(Json_String(c.in), c.out) << c.in;
}

TEST(Csv_Cell, QuotesWhatRfc4180NeedsAndGuardsFormulas) {
  const Case guarded[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line one\nline two", "\"line one\nline two\""},
      {"tab\tinside", "tab\tinside"},
      {"=1+1", "\"'=1+1\""},
      {"+1", "\"'+1\""},
      {"-2", "\"'-2\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"a=1", "a=1"},
      {std::string("nul\0bel\x07"
                   "esc\x1b\x7f",
                   13),
       "nul" + kFffd + "bel" + kFffd + "esc" + kFffd + "\x7f"},
      {"\xFF=", kFffd + "="},
  };
  for (const Case& c : guarded) EXPECT_EQ(Csv_Cell(c.in), c.out) << c.in;
  const Case raw[] = {
      {"=1+1", "=1+1"},
      {"-2,5", "\"-2,5\""},
      {"\x1b", kFffd},
  };
  for (const Case& c : raw) EXPECT_EQ(Csv_Cell(c.in, {.formula_guard = false}), c.out) << c.in;
}

TEST(Terminal_Text, ShowsControlsAndBadBytesAsHex) {
  const Case cases[] = {
      {"ann caf\xC3\xA9 \\ 100%", "ann caf\xC3\xA9 \\ 100%"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {std::string("\0\t\n\r\x7f", 5), "\\x00\\x09\\x0a\\x0d\\x7f"},
      // U+009B (CSI as a C1 control) byte by byte; U+00A0 is printable.
      {"\xC2\x9B"
       "2J\xC2\xA0",
       "\\xc2\\x9b"
       "2J\xC2\xA0"},
      {"\xFF\xC3(", "\\xff\\xc3("},
  };
  for (const Case& c : cases) EXPECT_EQ(Terminal_Text(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace morvek

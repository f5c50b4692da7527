// Text in XML: whatever a setter accepts comes back from Load_From_XML(XML()) unchanged,
// what XML 1.0 cannot carry is refused by the setter, and text that came from elsewhere
// (a row) still gives a document that loads.

#include <gtest/gtest.h>

#include <string>

#include "morvek/morvek.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

using namespace std::string_literals;

const std::string kCarried[] = {
    "a\rb",
    "a\r\nb\n",
    "\ttabbed\t",
    "&amp; <x> \"'",
    "]]>",
    "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",  // e-acute, a CJK character, an emoji
    "\x7F\xC2\x85",                          // DEL and NEL are XML characters
    "\xEF\xBF\xBD",                          // U+FFFD itself
    "",
};

const std::string kNot_Carried[] = {
    "a\x01"
    "b",
    "nul\0inside"s,
    "\x1F",
    "\xFF",
    "cut \xC3",
    "\xC0\xAF",          // an overlong "/"
    "\xED\xA0\x80",      // a surrogate
    "\xEF\xBF\xBE",      // U+FFFE
    "\xEF\xBF\xBF",      // U+FFFF
    "\xF4\x90\x80\x80",  // beyond U+10FFFF
};

TEST(Xml_Text, EveryAcceptedTextRoundTripsThroughTheEventXml) {
  for (const std::string& text : kCarried) {
    auto source = Geocoded_Event::Create();
    source->Set_Name(text);
    source->Set_Observer(text + "o");
    source->Set_Notes("n" + text);
    auto loaded = Geocoded_Event::Create();
    ASSERT_EQ(loaded->Load_From_XML(source->XML()).To_Long(), -1) << source->XML();
    EXPECT_EQ(loaded->Name(), text);
    EXPECT_EQ(loaded->Observer(), text + "o");
    EXPECT_EQ(loaded->Notes(), "n" + text);
  }
}

TEST(Xml_Text, WrittenOnlyElementsReadBackToo) {
  for (const std::string& text : kCarried) {
    Object_Ref circle = Create_Object("Morvek.Geocoded_Circle");
    circle.Put("Name", Variant(text));
    Object_Ref point = Create_Object("Morvek.Geocoded_Point");
    point.Put("Name", Variant(text));
    circle.Put_Ref("Center", point);
    auto document = Xml_Document::Create();
    ASSERT_TRUE(document->Load_XML(circle.Get("XML").To_String()));
    EXPECT_EQ(document->Select_Single_Text("/GEOCODED_CIRCLE/NAME"), text);
    EXPECT_EQ(document->Select_Single_Text("//GEOCODED_POINT/NAME"), text);
  }
}

TEST(Xml_Text, TextXmlCannotCarryIsRefusedAndTheOldValueKept) {
  const std::pair<const char*, const char*> setters[] = {
      {"Morvek.Geocoded_Event", "Name"},   {"Morvek.Geocoded_Event", "Observer"},
      {"Morvek.Geocoded_Event", "Notes"},  {"Morvek.Geocoded_Point", "Name"},
      {"Morvek.Geocoded_Region", "Name"},  {"Morvek.Geocoded_Circle", "Name"},
      {"Morvek.Geocoded_Polygon", "Name"},
  };
  for (const auto& [class_name, property] : setters) {
    Object_Ref object = Create_Object(class_name);
    object.Put(property, Variant("kept"));
    for (const std::string& text : kNot_Carried) {
      EXPECT_EQ(Error_Number_Of([&] { object.Put(property, Variant(text)); }), 5)
          << class_name << "." << property << " " << ::testing::PrintToString(text);
      EXPECT_EQ(object.Get(property).To_String(), "kept");
    }
  }
}

// On SQLite, which stores bytes that are no UTF-8 as they are (a PostgreSQL database
// refuses them).
class Xml_Text_Rows : public Database_Test {};

TEST_P(Xml_Text_Rows, ARowWithTextXmlCannotCarryStillWritesALoadableDocument) {
  Exec(
      "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, NOTES, "
      "GPS_READING_ID) VALUES ('a' || char(1) || 'b', CAST(X'41FF42' AS TEXT), 1, "
      "'x' || char(13) || 'y', -1)");
  auto stored = Geocoded_Event::Create();
  stored->Load_by_Id(1);
  ASSERT_EQ(stored->Id(), 1);
  auto loaded = Geocoded_Event::Create();
  ASSERT_EQ(loaded->Load_From_XML(stored->XML()).To_Long(), -1) << stored->XML();
  EXPECT_EQ(loaded->Name(),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(loaded->Observer(),
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(loaded->Notes(), "x\ry");
}

INSTANTIATE_TEST_SUITE_P(SQLite, Xml_Text_Rows, ::testing::Values(Engine::SQLite), Engine_Name);

}  // namespace
}  // namespace morvek::test

// Geocoded_Event XML: the element text, loading it back from text or a document, and the
// failures of the load.

#include <gtest/gtest.h>

#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "morvek/xml_document.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

// An unsaved event with every field set. The name holds the characters XML must escape, and the
// coordinates are fractions with no exact binary form, so a round trip also tests how numbers are
// written as text.
std::shared_ptr<Geocoded_Event> Sample_Event() {
  auto event = Geocoded_Event::Create();
  event->Set_Name("Pothole <big> & deep");
  event->Set_Observer("Ann");
  event->Set_Event_Type(3);
  event->Set_Notes("lane 2");
  event->GPS()->Set_Latitude(35.7339f);
  event->GPS()->Set_Longitude(-78.7478f);
  event->GPS()->Set_GMT(37000.5);
  return event;
}

// Empty fields are still written, as an opening and a closing tag, and both Ids read -1 because
// nothing is stored. The default GMT is written as a date without a time.
TEST(Event_Xml, NewEventWritesEveryChildInOrder) {
  EXPECT_EQ(Geocoded_Event::Create()->XML(),
            "<GEOCODED_EVENT><ID>-1</ID><NAME></NAME><EVENT_TYPE>0</EVENT_TYPE><OBSERVER>"
            "</OBSERVER><NOTES></NOTES><GPS_READING><ID>-1</ID><GMT>1/1/2001</GMT>"
            "<LATITUDE>0</LATITUDE><LONGITUDE>0</LONGITUDE><SPEED>0</SPEED><DIRECTION>0"
            "</DIRECTION><LOCKED>False</LOCKED></GPS_READING></GEOCODED_EVENT>");
}

// The expected text takes the nested part from the reading's own XML(), so this test does not
// depend on how the reading formats its numbers.
TEST(Event_Xml, TextIsEscapedAndTheReadingNestedAsItWritesItself) {
  auto event = Sample_Event();
  event->Set_Event_Type(-12);
  EXPECT_EQ(event->XML(),
            "<GEOCODED_EVENT><ID>-1</ID><NAME>Pothole &lt;big&gt; &amp; deep</NAME>"
            "<EVENT_TYPE>-12</EVENT_TYPE><OBSERVER>Ann</OBSERVER><NOTES>lane 2</NOTES>" +
                event->GPS()->XML() + "</GEOCODED_EVENT>");
  // An event without a reading cannot be written: XML() raises an error and does not leave the
  // element out.
  event->Set_GPS(nullptr);
  EXPECT_EQ(Error_Number_Of([&] { (void)event->XML(); }), error_number::Object_Not_Set);
}

TEST(Event_Xml, RoundTripIntoANewEvent) {
  auto source = Sample_Event();
  auto loaded = Geocoded_Event::Create();
  // The result is a Variant whose type matters: Integer -1 means an element was loaded, Integer 0
  // that the text had no such element, and Boolean False that the text could not be parsed.
  Variant result = loaded->Load_From_XML(source->XML());
  EXPECT_EQ(result.Type(), Variant_Type::Integer);
  EXPECT_EQ(result.To_Integer(), -1);
  EXPECT_EQ(loaded->Name(), source->Name());
  EXPECT_EQ(loaded->Id(), -1);
  // Loading from XML marks the event changed but leaves its Id at -1, so it counts as a new event
  // that is not stored yet.
  EXPECT_TRUE(loaded->Changed());
  Variant other{Object_Ref(source)};
  EXPECT_TRUE(loaded->Equals(other));
  EXPECT_NE(loaded->GPS(), source->GPS());
}

// Only the children present are loaded; the ID child is never read.
TEST(Event_Xml, PartialElementSetsOnlyWhatItHolds) {
  auto event = Sample_Event();
  auto reading = event->GPS();
  Variant result =
      event->Load_From_XML("<GEOCODED_EVENT><ID>99</ID><NAME>renamed</NAME></GEOCODED_EVENT>");
  EXPECT_EQ(result.To_Integer(), -1);
  EXPECT_EQ(event->Name(), "renamed");
  EXPECT_EQ(event->Id(), -1);
  EXPECT_EQ(event->Observer(), "Ann");
  EXPECT_EQ(event->Event_Type(), 3);
  EXPECT_EQ(event->Notes(), "lane 2");
  // With no GPS_READING child the event keeps the very same reading object, not a fresh blank one.
  EXPECT_EQ(event->GPS(), reading);
}

// Both kinds of failure convert to False, so only the Variant's type tells a missing element from
// text that is not well-formed. In each case the event stays blank and unchanged.
TEST(Event_Xml, NoElementOrBadTextChangesNothing) {
  struct Case {
    const char* xml;
    Variant_Type type;
    bool truth;
  };
  const Case cases[] = {
      {"<OTHER><NAME>x</NAME></OTHER>", Variant_Type::Integer, false},  // 0
      {"<GEOCODED_EVENT>", Variant_Type::Boolean, false},               // not well-formed
      {"", Variant_Type::Boolean, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto fresh = Geocoded_Event::Create();
    Variant result = fresh->Load_From_XML(c.xml);
    EXPECT_EQ(result.Type(), c.type);
    EXPECT_EQ(result.To_Boolean(), c.truth);
    EXPECT_FALSE(fresh->Changed());
    EXPECT_EQ(fresh->Name(), "");
  }
}

// EVENT_TYPE converts with the locale's number rules: blanks allowed, halves to even.
TEST(Event_Xml, EventTypeConversion) {
  struct Case {
    const char* text;
    std::int32_t error;
    std::int16_t type;
  };
  // The halves show the rounding: 2.5 goes down to 2 and 3.5 up to 4. -32768 is the lowest 16-bit
  // value and is accepted, while 32768 is one past the highest and overflows.
  const Case cases[] = {
      {" 12 ", 0, 12},
      {"2.5", 0, 2},
      {"3.5", 0, 4},
      {"-32768", 0, -32768},
      {"a", error_number::Type_Mismatch, 0},
      {"", error_number::Type_Mismatch, 0},
      {"32768", error_number::Overflow, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto event = Geocoded_Event::Create();
    auto reading = event->GPS();
    // NAME and OBSERVER stand on either side of the type, so the fields that are set afterwards
    // show where a failed load stopped.
    std::string xml = std::string("<GEOCODED_EVENT><NAME>n</NAME><EVENT_TYPE>") + c.text +
                      "</EVENT_TYPE><OBSERVER>o</OBSERVER><GPS_READING><SPEED>5</SPEED>"
                      "</GPS_READING></GEOCODED_EVENT>";
    std::int32_t error = Error_Number_Of([&] { event->Load_From_XML(xml); });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(event->Event_Type(), c.type);
    EXPECT_EQ(event->Name(), "n");  // set before the type, kept on failure
    EXPECT_TRUE(event->Changed());
    if (c.error != 0) {
      EXPECT_EQ(event->Observer(), "");  // later fields and the reading not loaded
      EXPECT_EQ(event->GPS(), reading);
    } else {
      EXPECT_EQ(event->Observer(), "o");
      // A successful load puts a new reading in place and does not write into the old one, so
      // anything else that shares the old reading sees no change.
      EXPECT_NE(event->GPS(), reading);
      EXPECT_EQ(event->GPS()->Speed(), 5.0f);
      EXPECT_EQ(reading->Speed(), 0.0f);  // the old reading is untouched
    }
  }
}

// The set's XML holds two events, each with its own reading. The second differs in name, observer
// and latitude, so a value taken from the wrong element would show up in the checks.
TEST(Event_Xml, SetXmlLoadsTheFirstEventAndTheFirstReading) {
  auto set = Geocoded_EventSet::Create();
  auto first = Sample_Event();
  auto second = Geocoded_Event::Create();
  second->Set_Name("second");
  second->Set_Observer("Bob");
  second->GPS()->Set_Latitude(-1.0f);
  set->Add(first);
  set->Add(second);
  auto loaded = Geocoded_Event::Create();
  EXPECT_EQ(loaded->Load_From_XML(set->XML()).To_Integer(), -1);
  EXPECT_EQ(loaded->Name(), first->Name());
  EXPECT_EQ(loaded->Observer(), "Ann");
  EXPECT_EQ(loaded->GPS()->Latitude(), 35.7339f);
}

TEST(Event_Xml, DocumentMembers) {
  auto document = Xml_Document::Create();
  auto event = Geocoded_Event::Create();
  // An empty document has no document element.
  EXPECT_EQ(Error_Number_Of([&] { event->Load_from_XMLDOM(Object_Ref(document)); }),
            error_number::Object_Not_Set);
  // An empty reference raises the same error as a document that has no element.
  EXPECT_EQ(Error_Number_Of([&] { event->Load_from_XMLDOM(Object_Ref()); }),
            error_number::Object_Not_Set);
  ASSERT_TRUE(document->Load_XML(Sample_Event()->XML()));
  Object_Ref by_name = Create_Object("Morvek.Geocoded_Event");
  // Loading from a document returns a Boolean, unlike Load_From_XML, which reports success as
  // Integer -1.
  Variant result = by_name.Call("Load_from_XMLDOM", {Variant(Object_Ref(document))});
  EXPECT_EQ(result.Type(), Variant_Type::Boolean);
  EXPECT_TRUE(result.To_Boolean());
  EXPECT_EQ(by_name.Get("Observer").To_String(), "Ann");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the text begins with this prefix.
  EXPECT_EQ(by_name.Get("XML").To_String().rfind("<GEOCODED_EVENT><ID>-1</ID><NAME>Pothole", 0),
            0u);
}

}  // namespace
}  // namespace morvek::test

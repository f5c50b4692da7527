// A reading as GPS_READING XML: the exact text, round trips, partial and nested
// elements, conversion failures, and another locale's text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/text_forms.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/regional_settings.hpp"
#include "morvek/xml_document.hpp"
#include "readings/host_objects.hpp"
#include "readings/reading_peer.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;
using test::Hold;

// Installs regional settings for one test and restores the thread's previous ones.
class Scoped_Settings {
 public:
  // The member initializer runs before the body, so the previous settings are saved before Set
  // replaces them. The guard needs a named local: an unnamed temporary would restore the old
  // settings at the end of its own statement.
  explicit Scoped_Settings(const Regional_Settings& s) : saved_(Regional_Settings::Current()) {
    Regional_Settings::Set(s);
  }
  ~Scoped_Settings() { Regional_Settings::Set(saved_); }

 private:
  Regional_Settings saved_;
};

// Builds a new object on each call, so a test can change one sample and compare it with a second,
// untouched one.
std::shared_ptr<GPS_Reading> Sample_Reading() {
  auto r = GPS_Reading::Create();
  r->Set_Latitude(35.7339f);
  r->Set_Longitude(-78.7478f);
  r->Set_Speed(0.1f);
  // The result is the float just below 271.5, about 271.49997. Written with seven digits it would
  // become 271.5 and read back as a different float, so the round trips fail unless the text
  // carries more digits.
  r->Set_Direction(std::nextafter(271.5f, 0.0f));  // needs more than 7 digits
  r->Set_GMT(detail::Serial_From_Parts(2001, 1, 1, 12, 34, 40));
  r->Set_Locked(true);
  return r;
}

// The children go in as raw markup without escaping, which lets a test pass broken values or
// several elements at once.
std::string Element(const std::string& children) {
  return "<GPS_READING>" + children + "</GPS_READING>";
}

// A whole-day GMT is written as the date alone, with no midnight time after it.
TEST(ReadingXml, NewReadingText) {
  EXPECT_EQ(GPS_Reading::Create()->XML(),
            "<GPS_READING><ID>-1</ID><GMT>1/1/2001</GMT><LATITUDE>0</LATITUDE>"
            "<LONGITUDE>0</LONGITUDE><SPEED>0</SPEED><DIRECTION>0</DIRECTION>"
            "<LOCKED>False</LOCKED></GPS_READING>");
}

// The coordinates are exact in binary, so their text has no rounding tail. Serial 36892 is
// 1/1/2001 and the .5 is noon, which is why a time appears here.
TEST(ReadingXml, TextFormsOfAStoredReading) {
  auto r = GPS_Reading::Create();
  detail::Reading_Peer::Set_Id(*r, 42);
  r->Set_Latitude(35.5f);
  r->Set_Longitude(-78.25f);
  r->Set_Speed(1e20f);
  r->Set_Direction(90);
  r->Set_GMT(36892.5);
  r->Set_Locked(true);
  EXPECT_EQ(r->XML(),
            "<GPS_READING><ID>42</ID><GMT>1/1/2001 12:00:00 PM</GMT><LATITUDE>35.5</LATITUDE>"
            "<LONGITUDE>-78.25</LONGITUDE><SPEED>1E+20</SPEED><DIRECTION>90</DIRECTION>"
            "<LOCKED>True</LOCKED></GPS_READING>");
  EXPECT_FALSE(GPS_Reading::Create()->Changed());
}

// The ids are 7 and 3, so the test also shows that Equals leaves the id out of the comparison.
TEST(ReadingXml, RoundTripMakesEqualsTrueAndKeepsTheId) {
  auto source = Sample_Reading();
  detail::Reading_Peer::Set_Id(*source, 7);
  auto target = GPS_Reading::Create();
  detail::Reading_Peer::Set_Id(*target, 3);
  // Cleared here so that the Changed() check at the end can only be satisfied by the load itself.
  detail::Reading_Peer::Clear_Changed(*target);
  const Variant result = target->Load_From_XML(source->XML());
  EXPECT_EQ(result.Type(), Variant_Type::Integer);
  EXPECT_EQ(result.To_Integer(), -1);
  Variant other = Hold(source);
  EXPECT_TRUE(target->Equals(other));
  EXPECT_EQ(target->Id(), 3);
  EXPECT_TRUE(target->Changed());
}

// A fraction of .99999999 is less than a millisecond before midnight, so text written to the
// second is at risk of rounding into the next day. On 12/31/9999 (serial 2958465) that next day
// would lie outside the range and could not be read back.
TEST(ReadingXml, EveryLoadedDateWritesBackAndReloads) {
  // The ends of the date range, as numbers and as dates, with times that round up.
  for (const char* gmt :
       {"2958465.99999999", "12/31/9999 11:59:59 PM", "-657434", "-657433.99999999", "1/1/100"}) {
    auto r = GPS_Reading::Create();
    ASSERT_EQ(r->Load_From_XML(Element(std::string("<GMT>") + gmt + "</GMT>")).To_Long(), -1)
        << gmt;
    auto copy = GPS_Reading::Create();
    EXPECT_EQ(copy->Load_From_XML(r->XML()).To_Long(), -1) << gmt;
    // The texts are compared rather than the GMT values, because the written form drops fractions
    // of a second.
    EXPECT_EQ(copy->XML(), r->XML());  // the same second
  }
}

// A missing child means "keep the current value", not "reset to the default".
TEST(ReadingXml, OnlyTheChildrenPresentAreLoaded) {
  auto r = Sample_Reading();
  auto before = Sample_Reading();
  EXPECT_EQ(r->Load_From_XML(Element("<SPEED>12.5</SPEED>")).To_Integer(), -1);
  EXPECT_EQ(r->Speed(), 12.5f);
  EXPECT_EQ(r->Latitude(), before->Latitude());
  EXPECT_EQ(r->GMT(), before->GMT());
  EXPECT_TRUE(r->Locked());
}

// The SPEED under OTHER is ignored because fields are taken only from inside a GPS_READING
// element. A result of -1 therefore says that the text was parsed, not that any field was found.
TEST(ReadingXml, WellFormedTextWithoutTheElementChangesNoFieldButMarksChanged) {
  auto r = GPS_Reading::Create();
  EXPECT_EQ(r->Load_From_XML("<OTHER><SPEED>5</SPEED></OTHER>").To_Integer(), -1);
  EXPECT_EQ(r->Speed(), 0.0f);
  EXPECT_TRUE(r->Changed());
}

// A parse failure is reported as Boolean False rather than as an error, while a successful load
// returns Integer -1. Callers can tell the two apart by type as well as by value.
TEST(ReadingXml, TextThatIsNotWellFormedLeavesTheReadingAlone) {
  for (const char* text : {"<GPS_READING>", "", "not xml", "<GPS_READING><SPEED>1</GPS_READING>"}) {
    auto r = GPS_Reading::Create();
    const Variant result = r->Load_From_XML(text);
    EXPECT_EQ(result.Type(), Variant_Type::Boolean) << text;
    EXPECT_FALSE(result.To_Boolean()) << text;
    EXPECT_FALSE(r->Changed()) << text;
  }
}

// Each field is searched for separately through the whole document, so one load can combine values
// from two GPS_READING elements.
TEST(ReadingXml, NestedElementsAndFirstMatchPerField) {
  auto r = GPS_Reading::Create();
  const std::string event =
      "<GEOCODED_EVENT><ID>5</ID><NAME>owl</NAME>" +
      Element("<ID>9</ID><GMT>1/2/2001</GMT><LATITUDE>10</LATITUDE><LONGITUDE>20</LONGITUDE>") +
      Element("<LATITUDE>-1</LATITUDE><SPEED>3</SPEED><LOCKED>1</LOCKED>") + "</GEOCODED_EVENT>";
  EXPECT_EQ(r->Load_From_XML(event).To_Integer(), -1);
  EXPECT_EQ(r->Latitude(), 10.0f);  // the first element's
  EXPECT_EQ(r->Longitude(), 20.0f);
  EXPECT_EQ(r->Speed(), 3.0f);  // the first element lacks it: taken from the second
  EXPECT_TRUE(r->Locked());
  // 1/2/2001 is read month first as January 2, one day after 36892. Read day first it would be
  // February 1, serial 36923.
  EXPECT_EQ(r->GMT(), 36893.0);
  EXPECT_EQ(r->Id(), -1);  // ID is never read
}

// The load is not atomic: fields converted before the failure stay stored and the reading is
// marked changed. Error 13 is a type mismatch and 6 an overflow. An empty SPEED counts as a
// mismatch, not as absent or zero, and 1E39 is a valid number but above the largest float, about
// 3.4E38.
TEST(ReadingXml, ConversionFailureStopsTheLoadAndKeepsEarlierFields) {
  const struct {
    const char* children;
    std::int32_t error;
  } cases[] = {
      {"<GMT>1/2/2001</GMT><LATITUDE>4</LATITUDE><LONGITUDE>5</LONGITUDE><SPEED></SPEED>"
       "<DIRECTION>7</DIRECTION>",
       13},
      {"<GMT>1/2/2001</GMT><LATITUDE>4</LATITUDE><LONGITUDE>5</LONGITUDE><SPEED>abc</SPEED>"
       "<DIRECTION>7</DIRECTION>",
       13},
      {"<GMT>1/2/2001</GMT><LATITUDE>4</LATITUDE><LONGITUDE>5</LONGITUDE><SPEED>1E39</SPEED>"
       "<DIRECTION>7</DIRECTION>",
       6},
  };
  for (const auto& c : cases) {
    auto r = GPS_Reading::Create();
    EXPECT_EQ(Error_Number_Of([&] { r->Load_From_XML(Element(c.children)); }), c.error)
        << c.children;
    EXPECT_EQ(r->GMT(), 36893.0);
    EXPECT_EQ(r->Longitude(), 5.0f);
    EXPECT_EQ(r->Direction(), 0.0f);  // after the failing child: not loaded
    EXPECT_TRUE(r->Changed());
  }
  auto r = GPS_Reading::Create();
  EXPECT_EQ(Error_Number_Of([&] { r->Load_From_XML(Element("<LATITUDE>north</LATITUDE>")); }), 13);
  EXPECT_EQ(Error_Number_Of([&] { r->Load_From_XML(Element("<LOCKED>maybe</LOCKED>")); }), 13);
  EXPECT_EQ(Error_Number_Of([&] { r->Load_From_XML(Element("<GMT>someday</GMT>")); }), 13);
}

TEST(ReadingXml, LooseButValidTextForms) {
  auto r = GPS_Reading::Create();
  r->Load_From_XML(
      Element("<LATITUDE> 12.25 </LATITUDE><LOCKED>true</LOCKED>"
              "<GMT>2001-01-01T12:34:56</GMT>"));
  EXPECT_EQ(r->Latitude(), 12.25f);
  EXPECT_TRUE(r->Locked());
  // 12:34:56 is 45296 seconds, or about 0.524259 of a day. The tolerance of 1e-9 day is under a
  // tenth of a millisecond.
  EXPECT_NEAR(r->GMT(), 36892.0 + (12 * 3600 + 34 * 60 + 56) / 86400.0, 1e-9);
}

// A document without a root and a null reference both give error 91, while an object of the wrong
// class gives 13.
TEST(ReadingXml, DocumentWithoutRootFailsBeforeChangingAnything) {
  auto r = GPS_Reading::Create();
  auto empty = Xml_Document::Create();
  EXPECT_EQ(Error_Number_Of([&] { r->Load_from_XMLDOM(Object_Ref(empty)); }), 91);
  EXPECT_FALSE(r->Changed());
  EXPECT_EQ(Error_Number_Of([&] { r->Load_from_XMLDOM(Object_Ref()); }), 91);
  EXPECT_EQ(Error_Number_Of([&] { r->Load_from_XMLDOM(Object_Ref(GPS_Reading::Create())); }), 13);
}

// This entry point reports success as Boolean True, unlike Load_From_XML, which returns Integer
// -1.
TEST(ReadingXml, LoadFromAParsedDocument) {
  auto document = Xml_Document::Create();
  ASSERT_TRUE(document->Load_XML(Sample_Reading()->XML()));
  auto r = GPS_Reading::Create();
  const Variant result = r->Load_from_XMLDOM(Object_Ref(document));
  EXPECT_EQ(result.Type(), Variant_Type::Boolean);
  EXPECT_TRUE(result.To_Boolean());
  Variant other = Hold(Sample_Reading());
  EXPECT_TRUE(r->Equals(other));
}

TEST(ReadingXml, CommaLocaleWritesAndReadsItsOwnForms) {
  Regional_Settings comma;
  comma.decimal_separator = ",";
  comma.short_date_pattern = "dd.MM.yyyy";
  comma.long_time_pattern = "HH:mm:ss";
  // Has to come before the first XML() call and live to the end of the test, since both writing
  // and reading use the thread's current settings.
  Scoped_Settings scope(comma);
  auto r = GPS_Reading::Create();
  r->Set_Latitude(35.5f);
  r->Set_Longitude(-0.125f);
  r->Set_GMT(36892.75);
  EXPECT_EQ(r->XML(),
            "<GPS_READING><ID>-1</ID><GMT>01.01.2001 18:00:00</GMT><LATITUDE>35,5</LATITUDE>"
            "<LONGITUDE>-0,125</LONGITUDE><SPEED>0</SPEED><DIRECTION>0</DIRECTION>"
            "<LOCKED>False</LOCKED></GPS_READING>");
  auto copy = GPS_Reading::Create();
  auto sample = Sample_Reading();
  // The sample is both written and read under the comma settings, so its long direction value must
  // survive with a comma as the separator too.
  EXPECT_EQ(copy->Load_From_XML(sample->XML()).To_Integer(), -1);
  Variant other = Hold(sample);
  EXPECT_TRUE(copy->Equals(other));
}

}  // namespace
}  // namespace morvek

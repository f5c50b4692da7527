// Loading from XML costs in proportion to the document: a document of many elements of the
// kind loads its one reading or event at once instead of comparing every pair of them.

#include <gtest/gtest.h>

#include <string>

#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "support/cpu_limit.hpp"

namespace morvek {
namespace {

// Many empty elements of the kind, then one that holds the child a load reads.
std::string Many_Then_One(const std::string& element, const std::string& last_child, int count) {
  std::string xml = "<ROOT>";
  xml.reserve(static_cast<std::size_t>(count) * (element.size() + 3) + 100);
  for (int i = 0; i < count; ++i) xml += "<" + element + "/>";
  return xml + "<" + element + ">" + last_child + "</" + element + "></ROOT>";
}

// 200,000 elements: a load that compared pairs took minutes, one pass takes milliseconds.
constexpr int kElements = 200'000;
constexpr int kCpu_Seconds = 10;

TEST(Xml_Load_Cost, ManyReadingsLoadTheFirstMatchAtOnce) {
  const std::string xml = Many_Then_One("GPS_READING", "<SPEED>12.5</SPEED>", kElements);
  EXPECT_TRUE(test::Finishes_Within_Cpu_Seconds(kCpu_Seconds, [&] {
    auto reading = GPS_Reading::Create();
    return reading->Load_From_XML(xml).To_Long() == -1 && reading->Speed() == 12.5f;
  }));
}

TEST(Xml_Load_Cost, ManyEventsLoadTheFirstMatchAtOnce) {
  const std::string xml = Many_Then_One(
      "GEOCODED_EVENT", "<NAME>last</NAME><GPS_READING><SPEED>3</SPEED></GPS_READING>", kElements);
  EXPECT_TRUE(test::Finishes_Within_Cpu_Seconds(kCpu_Seconds, [&] {
    auto event = Geocoded_Event::Create();
    return event->Load_From_XML(xml).To_Long() == -1 && event->Name() == "last" &&
           event->GPS()->Speed() == 3.0f;
  }));
}

}  // namespace
}  // namespace morvek
